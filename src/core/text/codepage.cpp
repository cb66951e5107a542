#include "text/codepage.h"

#include "text/codepagetables.h"

#include <cerrno>
#include <iconv.h>

namespace carrytune {

namespace {

// One of iconv's converters.
class IconvConverter {
public:
    explicit IconvConverter(iconv_t opened) : m_handle(opened) {}
    ~IconvConverter() { iconv_close(m_handle); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // in converted whole; nothing at the first byte that can't be.
    std::optional<std::string> convert(std::string_view in) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::string out(in.size() * 2 + 16, '\0');
        char* from = const_cast<char*>(in.data()); // iconv takes char**, and only reads through it
        std::size_t fromLeft = in.size();
        std::size_t done = 0;
        for (bool flushing = false;;) {
            char* to = out.data() + done;
            std::size_t toLeft = out.size() - done;
            const std::size_t result = flushing ? iconv(m_handle, nullptr, nullptr, &to, &toLeft)
                                                : iconv(m_handle, &from, &fromLeft, &to, &toLeft);
            done = out.size() - toLeft;
            if (result != static_cast<std::size_t>(-1)) {
                if (flushing) {
                    break;
                }
                flushing = true; // the shift back to the initial state, for a code page that has states
                continue;
            }
            if (errno != E2BIG) {
                return std::nullopt; // EILSEQ: not text in it; EINVAL: cut off in the middle of a character
            }
            out.resize(out.size() * 2);
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t m_handle;
};

std::unique_ptr<IconvConverter> openIconv(const char* to, const char* from) {
    const iconv_t handle = iconv_open(to, from);
    return handle == reinterpret_cast<iconv_t>(-1) ? nullptr : std::make_unique<IconvConverter>(handle);
}

} // namespace

struct CodePage::Converters {
    const BuiltInCodePage* table = nullptr;
    std::optional<TableEncoder> encoder; // made on first use: a table of pairs makes a large one
    std::unique_ptr<IconvConverter> toUtf8;
    std::unique_ptr<IconvConverter> fromUtf8;
};

namespace {

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// The name iconv is asked for: Windows's Shift-JIS for the names of Shift-JIS.
std::string iconvName(std::string_view name) {
    const std::string upper = upperCase(name);
    for (const char* shiftJis : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "MS_KANJI", "CSSHIFTJIS"}) {
        if (upper == shiftJis) {
            return "CP932";
        }
    }
    return upper;
}

// Every ASCII character but NUL, which ends no text here but would end iconv's names.
std::string asciiCharacters() {
    std::string ascii;
    for (char c = 1; c < 0x7F; ++c) {
        ascii += c;
    }
    return ascii + '\x7F';
}

} // namespace

Expected<CodePage> CodePage::open(std::string_view name) {
    const std::string wanted = iconvName(name);
    auto converters = std::make_shared<Converters>();
    converters->table = builtInCodePage(wanted);
    // "" would be the locale's code page, and "//TRANSLIT" and the like change iconv's rules.
    if (converters->table == nullptr && !wanted.empty() && wanted.find('/') == std::string::npos) {
        converters->toUtf8 = openIconv("UTF-8", wanted.c_str());
        converters->fromUtf8 = openIconv(wanted.c_str(), "UTF-8");
    }
    if (converters->table == nullptr && (!converters->toUtf8 || !converters->fromUtf8)) {
        return fail(Failure::of(Failure::Kind::Other, "unknown code page: " + std::string(name)));
    }
    CodePage codePage(wanted, std::move(converters));
    const std::string ascii = asciiCharacters();
    if (codePage.toUtf8(ascii) != ascii || codePage.fromUtf8(ascii) != ascii) {
        return fail(
            Failure::of(Failure::Kind::Other,
                        "code page not read (it does not keep ASCII as it is): " + std::string(name)));
    }
    return codePage;
}

std::optional<std::string> CodePage::toUtf8(std::string_view bytes) const {
    if (m_converters->table != nullptr) {
        return tableToUtf8(*m_converters->table, bytes);
    }
    return m_converters->toUtf8->convert(bytes);
}

std::optional<std::string> CodePage::fromUtf8(std::string_view text) const {
    if (m_converters->table != nullptr) {
        if (!m_converters->encoder) {
            m_converters->encoder.emplace(*m_converters->table);
        }
        return m_converters->encoder->encode(text);
    }
    return m_converters->fromUtf8->convert(text);
}

bool namesUtf8(std::string_view name) {
    const std::string upper = upperCase(name);
    return upper == "UTF-8" || upper == "UTF8";
}

} // namespace carrytune
