#pragma once
// A legacy code page (CP1251, CP866, KOI8-R, CP1252, CP932, ...) as iconv knows it: text converted between it
// and UTF-8. The code pages playlists are most often written in are built in (codepagetables.h), read the
// same without iconv's modules; iconv reads any other. Only a code page that writes ASCII as ASCII is taken,
// since a playlist's structure (its line breaks, "=", "<") is read from its bytes before any entry is
// converted. A conversion fails (answers nothing) when the bytes are not text in the code page, or the text
// holds a character the code page lacks.
//
//     auto cp = CodePage::open("cp1251");                   // name() "CP1251"
//     cp->toUtf8("\xCA\xE8\xED\xEE")                        // "Кино" in UTF-8
//     CodePage::open("UTF-16")                              // fails: "code page not read ... : UTF-16"

#include "base/failure.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace carrytune {

class CodePage {
public:
    // The code page of that name, in any case, as iconv names it ("WINDOWS-1251", "cp1251", "koi8-r");
    // "SHIFT_JIS" and its other names mean CP932, Windows's Shift-JIS (iconv's own reads "\" as a yen sign).
    // Fails with "unknown code page: NAME" when iconv knows no such name, and with "code page not read (it
    // does not keep ASCII as it is): NAME" for one such as UTF-16 or EBCDIC.
    static Expected<CodePage> open(std::string_view name);

    // The name, in capitals: "CP1251".
    const std::string& name() const { return m_name; }

    // bytes, text in the code page, as UTF-8; nothing when they are not text in it.
    std::optional<std::string> toUtf8(std::string_view bytes) const;
    // text, UTF-8, in the code page; nothing when it holds a character the code page lacks or is not UTF-8.
    std::optional<std::string> fromUtf8(std::string_view text) const;

private:
    struct Converters;
    CodePage(std::string name, std::shared_ptr<Converters> converters)
        : m_name(std::move(name)), m_converters(std::move(converters)) {}

    std::string m_name;
    // A built-in table (codepagetables.h), or iconv's converters. These keep a state between calls, so one is
    // used by one thread at a time: a CodePage belongs to one run, and its copies share its converters.
    std::shared_ptr<Converters> m_converters;
};

// True for the names of UTF-8 ("UTF-8", "utf8"), which is no legacy code page.
bool namesUtf8(std::string_view name);

} // namespace carrytune
