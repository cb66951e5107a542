#pragma once
// The step both XML playlist readers share: parse the text as XML, else scan it.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"
#include "text/xmlparser.h"

#include <string_view>

namespace carrytune {

// The entries of an XML playlist: those a Handler made on the list (and on arguments) puts in it while text
// is parsed (all of them, or those before a stop), or, when text is not well-formed, only those
// scan(text, stop) finds in the whole text.
template <typename Handler, typename Scan, typename... Arguments>
EntryList readXmlEntries(std::string_view text, StopCheck& stop, Scan scan, Arguments... arguments) {
    EntryList entries;
    Handler handler(entries, arguments...);
    if (parseXml(text, handler, stop) != XmlResult::NotWellFormed) {
        return entries;
    }
    entries = EntryList(); // what was read before the fault goes, memory and all, before the scan
    return scan(text, stop);
}

} // namespace carrytune
