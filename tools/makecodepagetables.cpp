// Writes the tables of the code pages built into Carrytune (src/core/text/codepagetables.h) to standard
// output, as C++: each code page read from this system's iconv, byte by byte and pair by pair, so that the
// program reads them the same as iconv does, also where iconv's modules are missing. A code page this
// system's iconv lacks, or one that does not keep ASCII as it is, is left out (and said on standard error).
//
// Usage: makecodepagetables > builtincodepages.cpp

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// Each code page's names, space-separated, the first as iconv names it. CP1255 and CP1258 are not here:
// iconv joins their combining marks to the letter before, which no table of single characters does.
const char* const codePages[] = {
    "WINDOWS-1250 CP1250 MS-EE",
    "WINDOWS-1251 CP1251 MS-CYRL",
    "WINDOWS-1252 CP1252 MS-ANSI",
    "WINDOWS-1253 CP1253 MS-GREEK",
    "WINDOWS-1254 CP1254 MS-TURK",
    "WINDOWS-1256 CP1256 MS-ARAB",
    "WINDOWS-1257 CP1257 WINBALTRIM",
    "CP874 WINDOWS-874",
    "IBM866 CP866 866 CSIBM866",
    "IBM855 CP855 855 CSIBM855",
    "IBM852 CP852 852",
    "IBM850 CP850 850",
    "IBM437 CP437 437",
    "KOI8-R CSKOI8R",
    "KOI8-U",
    "ISO-8859-1 ISO8859-1 ISO_8859-1 LATIN1 L1",
    "ISO-8859-2 ISO8859-2 ISO_8859-2 LATIN2 L2",
    "ISO-8859-3 ISO8859-3 ISO_8859-3 LATIN3 L3",
    "ISO-8859-4 ISO8859-4 ISO_8859-4 LATIN4 L4",
    "ISO-8859-5 ISO8859-5 ISO_8859-5 CYRILLIC",
    "ISO-8859-6 ISO8859-6 ISO_8859-6 ARABIC",
    "ISO-8859-7 ISO8859-7 ISO_8859-7 GREEK",
    "ISO-8859-9 ISO8859-9 ISO_8859-9 LATIN5 L5",
    "ISO-8859-10 ISO8859-10 ISO_8859-10 LATIN6 L6",
    "ISO-8859-13 ISO8859-13 ISO_8859-13 LATIN7 L7",
    "ISO-8859-14 ISO8859-14 ISO_8859-14 LATIN8 L8",
    "ISO-8859-15 ISO8859-15 ISO_8859-15 LATIN-9 LATIN9",
    "ISO-8859-16 ISO8859-16 ISO_8859-16 LATIN10 L10",
    "MAC-CYRILLIC MACCYRILLIC",
    "TIS-620 TIS620",
    "CP932 WINDOWS-31J MS932",
    "CP936 GBK MS936 WINDOWS-936",
    "CP949 UHC",
    "CP950 BIG5",
};

enum class Read { Character, Incomplete, Invalid };

// bytes converted whole into one character (in cp), or why not.
Read readOne(iconv_t cd, const std::string& bytes, std::uint32_t& cp) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[32];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out;
    std::size_t toLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        return errno == EINVAL ? Read::Incomplete : Read::Invalid;
    }
    if (iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        sizeof out - toLeft != 4 || inLeft != 0) {
        return Read::Invalid; // no character, or more than one
    }
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    cp = static_cast<std::uint32_t>(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24);
    return cp > 0xFFFF ? Read::Invalid : Read::Character;
}

struct Table {
    std::vector<std::uint32_t> high = std::vector<std::uint32_t>(128, 0);
    std::vector<unsigned> leads = std::vector<unsigned>(128, 0);
    std::vector<std::uint32_t> pairs;
};

// The table of the code page iconv names so; false when iconv lacks it or it changes ASCII.
bool makeTable(const std::string& name, Table& table) {
    const iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    bool ok = true;
    for (unsigned b = 0; b < 0x80 && ok; ++b) {
        std::uint32_t cp = 0;
        ok = readOne(cd, std::string(1, static_cast<char>(b)), cp) == Read::Character && cp == b;
    }
    unsigned rows = 0;
    for (unsigned b = 0x80; b < 0x100 && ok; ++b) {
        std::uint32_t cp = 0;
        const Read read = readOne(cd, std::string(1, static_cast<char>(b)), cp);
        if (read == Read::Character) {
            table.high[b - 0x80] = cp;
        } else if (read == Read::Incomplete) {
            table.leads[b - 0x80] = ++rows;
            table.pairs.resize(rows * 256, 0);
            for (unsigned t = 0; t < 0x100; ++t) {
                std::string pair{static_cast<char>(b), static_cast<char>(t)};
                if (readOne(cd, pair, cp) == Read::Character) {
                    table.pairs[(rows - 1) * 256 + t] = cp;
                }
            }
        }
    }
    iconv_close(cd);
    return ok;
}

void writeArray(const char* type, const std::string& name, const std::vector<std::uint32_t>& values) {
    std::printf("const %s %s[] = {", type, name.c_str());
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::printf("%s0x%X,", i % 16 == 0 ? "\n    " : "", values[i]);
    }
    std::printf("\n};\n");
}

} // namespace

int main() {
    std::printf("// Made by tools/makecodepagetables.cpp from this system's iconv when Carrytune was built.\n"
                "#include \"text/codepagetables.h\"\n\nnamespace carrytune {\nnamespace {\n\n");
    std::string rows;
    int index = 0;
    for (const char* names : codePages) {
        const std::string all(names);
        const std::string first = all.substr(0, all.find(' '));
        Table table;
        if (!makeTable(first, table)) {
            std::fprintf(stderr, "makecodepagetables: %s left out: iconv lacks it or it changes ASCII\n",
                         first.c_str());
            continue;
        }
        const std::string id = std::to_string(index++);
        writeArray("std::uint16_t", "high" + id, table.high);
        const bool pairs = !table.pairs.empty();
        if (pairs) {
            writeArray("std::uint8_t", "leads" + id,
                       std::vector<std::uint32_t>(table.leads.begin(), table.leads.end()));
            writeArray("std::uint16_t", "pairs" + id, table.pairs);
        }
        rows += "    {\"" + all + "\", high" + id + ", " +
                (pairs ? "leads" + id + ", pairs" + id : "nullptr, nullptr") + "},\n";
    }
    std::printf("\nconst BuiltInCodePage pages[] = {\n%s};\n\n} // namespace\n\n"
                "std::span<const BuiltInCodePage> builtInCodePages() {\n    return pages;\n}\n\n"
                "} // namespace carrytune\n",
                rows.c_str());
    return std::ferror(stdout) != 0 ? 1 : 0;
}
