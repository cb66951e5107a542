#include "text/codepagedetection.h"

#include "text/codepage.h"
#include "text/letters.h"
#include "text/textfile.h"
#include "text/utf8.h"
#include "text/xmldeclaration.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <uchardet/uchardet.h>
#include <utility>
#include <vector>

namespace carrytune {
namespace {

constexpr std::size_t sampleLimit = 16 * 1024;
// Non-ASCII bytes from which uchardet's guess is taken as it is, when it reads as words (at most one bad
// point in 32 non-ASCII bytes).
constexpr std::size_t trustedSample = 16;

// The code pages a guess is checked against, in the order they win a tie: Western Europe, Russian Windows,
// Central Europe, Russian DOS, Russian Unix.
constexpr std::array<std::string_view, 5> commonCodePages{"WINDOWS-1252", "WINDOWS-1251", "WINDOWS-1250",
                                                          "IBM866", "KOI8-R"};

struct Sample {
    std::string text;
    std::size_t nonAscii = 0; // bytes over 0x7F in it
};

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// The lines of text that hold a byte over 0x7F, each ending in a line break, up to sampleLimit bytes. A line
// cut at the limit is cut after an ASCII byte, so no character is cut in two.
Sample sampleOf(std::string_view text) {
    Sample sample;
    for (std::size_t start = 0; start < text.size() && sample.text.size() < sampleLimit;) {
        auto [line, next] = lineAt(text, start);
        start = next;
        if (std::all_of(line.begin(), line.end(), isAscii)) {
            continue;
        }
        if (line.size() > sampleLimit - sample.text.size()) {
            line = line.substr(0, sampleLimit - sample.text.size());
            while (!line.empty() && !isAscii(line.back())) {
                line.remove_suffix(1);
            }
        }
        sample.nonAscii +=
            static_cast<std::size_t>(std::count_if(line.begin(), line.end(), std::not_fn(isAscii)));
        sample.text.append(line);
        sample.text += '\n';
    }
    return sample;
}

struct DetectorFree {
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

struct Guess {
    std::string named;   // as uchardet names it; empty for none, ASCII and UTF-8
    std::string windows; // the code page Windows wrote such texts in, which holds it (see uchardetGuess)
};

// uchardet's answer, and the code page Windows wrote such texts in: ISO-8859-1 texts from Windows are CP1252,
// ISO-8859-9 ones CP1254, EUC-KR ones CP949, Shift-JIS ones CP932 (each a superset), and ISO-8859-2 ones
// CP1250 (which places a few letters elsewhere: the ISO form is checked too).
Guess uchardetGuess(const std::string& sample) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorFree> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) {
        return {};
    }
    uchardet_data_end(detector.get());
    const std::string named = uchardet_get_charset(detector.get());
    if (named == "ASCII" || named == "UTF-8") {
        return {};
    }
    static constexpr std::pair<std::string_view, std::string_view> windows[] = {
        {"ISO-8859-1", "WINDOWS-1252"}, {"ISO-8859-2", "WINDOWS-1250"},
        {"ISO-8859-9", "WINDOWS-1254"}, {"EUC-KR", "CP949"},
        {"SHIFT_JIS", "CP932"},
    };
    for (const auto& [iso, windowsName] : windows) {
        if (named == iso) {
            return {named, std::string(windowsName)};
        }
    }
    return {named, named};
}

// Code pages whose characters take more than one byte: uchardet tells them by the shape of their sequences,
// which words can't check.
bool isMultiByte(std::string_view name) {
    for (std::string_view multi : {"CP932", "EUC-JP", "CP949", "UHC", "EUC-TW", "BIG5", "GB18030"}) {
        if (name == multi) {
            return true;
        }
    }
    return false;
}

// The code points of valid UTF-8 text.
template <typename Each> void forEachCodePoint(std::string_view text, const Each& each) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        each(cp);
        i += length;
    }
}

// Signs that turn up in names of songs beside letters: quotes, dashes, ©, №, ...
bool isNameSign(char32_t cp) {
    static constexpr char32_t signs[] = {0xA0,   0xA1,   0xA9,   0xAB,   0xAE,   0xB0,   0xB4,   0xB7,
                                         0xBB,   0xBF,   0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C,
                                         0x201D, 0x201E, 0x2022, 0x2026, 0x20AC, 0x2116, 0x2122};
    return std::find(std::begin(signs), std::end(signs), cp) != std::end(signs);
}

// Reads UTF-8 text word by word (a word: letters in a row) and counts how badly it reads: one point for each
// non-ASCII character that is neither a letter nor a sign names use (box drawing, control characters, "¤"),
// each word with a non-ASCII letter that mixes scripts ("Blеbжr": CP1252 read as CP1251), each Latin word of
// four letters or more none of which is ASCII ("Êèíî": CP1251 read as CP1252; Western words hold a few
// accented letters among plain ones), and each small letter followed by a capital in a word, where a
// non-ASCII letter takes part ("сПЛИН": KOI8-R read as CP1251).
class Reading {
public:
    void add(char32_t cp) {
        const bool nonAscii = cp >= 0x80;
        const LetterCase letter = letterCase(cp);
        if (letter == LetterCase::NotALetter) {
            endWord();
            m_bad += nonAscii && !isNameSign(cp) ? 1 : 0;
            return;
        }
        if (m_letters == 0) {
            m_script = scriptOf(cp);
            m_mixed = false;
        } else {
            m_mixed = m_mixed || scriptOf(cp) != m_script;
            m_bad += letter == LetterCase::Upper && m_lastLower && (nonAscii || m_lastNonAscii) ? 1 : 0;
        }
        ++m_letters;
        m_asciiLetters += nonAscii ? 0 : 1;
        m_lastLower = letter == LetterCase::Lower;
        m_lastNonAscii = nonAscii;
    }

    std::size_t finish() {
        endWord();
        return m_bad;
    }

private:
    void endWord() {
        const bool latinOnlyAccented = m_script == Script::Latin && m_asciiLetters == 0 && m_letters >= 4;
        if (m_asciiLetters < m_letters && (m_mixed || latinOnlyAccented)) {
            ++m_bad;
        }
        m_letters = m_asciiLetters = 0;
    }

    std::size_t m_bad = 0;
    std::size_t m_letters = 0, m_asciiLetters = 0; // in the word being read
    Script m_script = Script::Latin;               // of its first letter
    bool m_mixed = false, m_lastLower = false, m_lastNonAscii = false;
};

std::size_t badness(std::string_view text) {
    Reading reading;
    forEachCodePoint(text, [&](char32_t cp) { reading.add(cp); });
    return reading.finish();
}

// How badly the sample reads in the code page; nothing when it isn't text in it.
std::optional<std::size_t> badnessIn(std::string_view codePage, const Sample& sample) {
    const auto opened = CodePage::open(codePage);
    if (!opened) {
        return std::nullopt;
    }
    const auto text = opened->toUtf8(sample.text);
    return text ? std::optional<std::size_t>(badness(*text)) : std::nullopt;
}

} // namespace

std::string detectCodePage(std::string_view text) {
    const Sample sample = sampleOf(text);
    if (sample.nonAscii == 0) {
        return {};
    }
    const Guess guess = uchardetGuess(sample.text);
    if (isMultiByte(guess.windows)) {
        return badnessIn(guess.windows, sample) ? guess.windows : std::string();
    }
    if (sample.nonAscii >= trustedSample && !guess.windows.empty()) {
        if (const auto bad = badnessIn(guess.windows, sample); bad && *bad * 32 <= sample.nonAscii) {
            return guess.windows;
        }
    }
    // A guess among the common code pages goes first, any other last: on a short text uchardet often names
    // a rarer one (Hebrew for "æøå") that reads no better.
    std::vector<std::string_view> candidates;
    const auto& common = commonCodePages;
    const bool guessIsCommon = std::find(common.begin(), common.end(), guess.windows) != common.end();
    if (guessIsCommon) {
        candidates.push_back(guess.windows);
    }
    candidates.insert(candidates.end(), common.begin(), common.end());
    // Through pointers: a braced list of the strings would hold copies, gone before the views are read.
    for (const std::string* named : {&guess.windows, &guess.named}) {
        if (!named->empty() && std::find(candidates.begin(), candidates.end(), *named) == candidates.end()) {
            candidates.push_back(*named);
        }
    }
    std::string best;
    std::optional<std::size_t> bestBadness;
    for (const std::string_view candidate : candidates) {
        const auto bad = badnessIn(candidate, sample);
        if (bad && (!bestBadness || *bad < *bestBadness)) {
            best = candidate;
            bestBadness = bad;
        }
    }
    return best;
}

std::string textCodePage(std::string_view text) {
    if (isUtf8(text)) {
        return {};
    }
    const std::string_view declared = declaredXmlEncoding(text);
    if (!declared.empty() && !namesUtf8(declared)) {
        const auto codePage = CodePage::open(declared);
        if (codePage) {
            const std::string& name = codePage->name();
            return name == "ISO-8859-1" || name == "LATIN1" || name == "US-ASCII" || name == "ASCII"
                       ? "WINDOWS-1252"
                       : name;
        }
    }
    return detectCodePage(text);
}

} // namespace carrytune
