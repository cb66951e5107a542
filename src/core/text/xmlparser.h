#pragma once
// Reading XML text as a stream of events, through expat, for the XML playlist readers.
//
// The text is taken as UTF-8 whatever its declaration names: the readers have decoded UTF-16 already, and a
// legacy code page is not converted, so bytes that are not UTF-8 make the text not well-formed, like anything
// else the XML rules forbid (a reader then falls back to a scan of the text). Namespaces are processed:
// element names come as local names, their prefix or namespace dropped; an attribute name comes as written
// when it has no prefix and as "namespace-URI name" when it has one, so "src" matches only an attribute
// without a prefix. References in values and text are decoded; entities a document type declares are
// expanded within expat's guard against amplification, and nothing outside the text is ever loaded.
// Time is linear in the text's length, also for a single huge tag; memory beyond the text is a few MiB,
// or about twice the longest tag or comment when that is longer.

#include "base/stopcheck.h"

#include <string_view>

namespace carrytune {

// Told of the elements and text of a document, in document order.
class XmlHandler {
public:
    // attributes is expat's list: name, value, name, value, ..., then a null pointer.
    virtual void startElement(std::string_view name, const char* const* attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    // Text within elements, in one or more pieces.
    virtual void characters(std::string_view text) = 0;

protected:
    ~XmlHandler() = default;
};

enum class XmlResult { WellFormed, NotWellFormed, Stopped };

// Parses text, telling handler as it goes; events may have been told before NotWellFormed or Stopped is
// answered. stop is told of the bytes parsed.
XmlResult parseXml(std::string_view text, XmlHandler& handler, StopCheck& stop);

} // namespace carrytune
