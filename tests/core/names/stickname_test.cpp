#include "names/stickname.h"
#include "tempdir.h"
#include "testmount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace carrytune;
using Why = NameRefusal::Why;

namespace {

std::string times(std::size_t count, std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

const std::string eAcute = "\xC3\xA9";       // one unit, two bytes
const std::string han = "\xE4\xB8\xAD";      // one unit, three bytes
const std::string grin = "\xF0\x9F\x98\x80"; // two units (a surrogate pair), four bytes

struct NameCase {
    std::string name;
    std::string safe;
    std::optional<Why> why; // of the name as it came
};

// Every refused character and every control character, each alone in a name.
std::vector<NameCase> characterCases() {
    std::vector<NameCase> cases;
    for (const char c : std::string_view("<>:\"/\\|?*")) {
        cases.push_back({std::string("a") + c + "b.mp3", "a_b.mp3", Why::RefusedCharacter});
    }
    for (char c = 1; c < 0x20; ++c) {
        cases.push_back({std::string("a") + c + "b.mp3", "a_b.mp3", Why::ControlCharacter});
    }
    return cases;
}

std::vector<NameCase> otherCases() {
    return {
        // taken as they are
        {"a.mp3", "a.mp3", std::nullopt},
        {" lead.mp3", " lead.mp3", std::nullopt},
        {"Sigur R\xC3\xB3s \xE2\x80\x93 \xC3\x81g\xC3\xA6tis.mp3",
         "Sigur R\xC3\xB3s \xE2\x80\x93 \xC3\x81g\xC3\xA6tis.mp3", std::nullopt},
        {grin + " del\x7F.mp3", grin + " del\x7F.mp3", std::nullopt},
        {"CONSOLE.mp3", "CONSOLE.mp3", std::nullopt},
        {"COM10.mp3", "COM10.mp3", std::nullopt},
        {"COM0.mp3", "COM0.mp3", std::nullopt},
        {"xCON.mp3", "xCON.mp3", std::nullopt},
        {"con-x.mp3", "con-x.mp3", std::nullopt},
        {".hidden", ".hidden", std::nullopt},
        // several at once
        {"AC/DC: Live?.mp3", "AC_DC_ Live_.mp3", Why::RefusedCharacter},
        // trailing dots and spaces
        {"Track. ", "Track", Why::TrailingDotOrSpace},
        {"a.mp3...", "a.mp3", Why::TrailingDotOrSpace},
        {"Hey Jude ", "Hey Jude", Why::TrailingDotOrSpace},
        {"...", "_", Why::TrailingDotOrSpace},
        {"   ", "_", Why::TrailingDotOrSpace},
        {"a?. ", "a_", Why::RefusedCharacter},
        // DOS device names, any case, with or without extension
        {"CON", "CON_", Why::DeviceName},
        {"con.mp3", "con_.mp3", Why::DeviceName},
        {"Prn.txt", "Prn_.txt", Why::DeviceName},
        {"aux", "aux_", Why::DeviceName},
        {"nul.tar.gz", "nul_.tar.gz", Why::DeviceName},
        {"COM1.mp3", "COM1_.mp3", Why::DeviceName},
        {"com9", "com9_", Why::DeviceName},
        {"LPT5.wav", "LPT5_.wav", Why::DeviceName},
        {"lpt\xC2\xB9.mp3", "lpt\xC2\xB9_.mp3", Why::DeviceName},
        {"COM\xC2\xB3", "COM\xC2\xB3_", Why::DeviceName},
        {"CON .mp3", "CON_ .mp3", Why::DeviceName},
        {"CON.", "CON_", Why::TrailingDotOrSpace},
        // bytes that are not UTF-8: a lone Latin-1 byte, an overlong "/", a surrogate, a cut-off character
        {"\xE9t\xE9.mp3", "_t_.mp3", Why::NotUtf8},
        {"a\xC0\xAF"
         "b",
         "a__b", Why::NotUtf8},
        {"\xED\xA0\x80.mp3", "___.mp3", Why::NotUtf8},
        {"a.mp3\xC3", "a.mp3_", Why::NotUtf8},
        // 255 units at most, the extension kept, a character never cut
        {times(255, "x"), times(255, "x"), std::nullopt},
        {times(300, "x") + ".mp3", times(251, "x") + ".mp3", Why::TooLong},
        {times(300, eAcute) + ".mp3", times(251, eAcute) + ".mp3", Why::TooLong},
        {times(300, han), times(255, han), Why::TooLong},
        {times(127, grin) + "x", times(127, grin) + "x", std::nullopt},
        {times(200, grin) + ".mp3", times(125, grin) + ".mp3", Why::TooLong},
        {"a" + times(200, grin) + ".flac", "a" + times(124, grin) + ".flac",
         Why::TooLong},                                                 // 254: no half pair
        {"a." + times(300, "b"), "a." + times(253, "b"), Why::TooLong}, // no extension that long
        {times(254, "x") + " yyyy", times(254, "x"), Why::TooLong},     // a cut that ends in a space
    };
}

} // namespace

TEST(stickname_test, CleansEachNameAsEveryStickTakesIt) {
    auto cases = characterCases();
    for (auto& c : otherCases()) {
        cases.push_back(std::move(c));
    }
    for (const auto& c : cases) {
        const std::string safe = stickSafeName(c.name);
        EXPECT_EQ(safe, c.safe) << c.name;
        const auto refusal = stickRefusal(c.name);
        EXPECT_EQ(refusal ? std::optional(refusal->why) : std::nullopt, c.why) << c.name;
        EXPECT_EQ(stickRefusal(safe), std::nullopt) << c.name << " -> " << safe;
        EXPECT_EQ(stickSafeName(safe), safe) << c.name;
        EXPECT_LE(utf16Units(safe), stickNameUnits) << c.name;
    }
}

// The run's message names the character, so it must be the first one the stick refuses.
TEST(stickname_test, SaysWhichCharacterIsRefused) {
    EXPECT_EQ(stickRefusal("a\tb?c")->character, '\t');
    EXPECT_EQ(stickRefusal("What?.mp3")->character, '?');
    EXPECT_EQ(stickRefusal("a|b:c")->character, '|');
}

TEST(stickname_test, CountsUtf16Units) {
    EXPECT_EQ(utf16Units(""), 0u);
    EXPECT_EQ(utf16Units("ab"), 2u);
    EXPECT_EQ(utf16Units(eAcute + han + grin), 4u);
    EXPECT_EQ(utf16Units("\xE9\xE9"), 2u);
}

TEST(stickname_test, CutsKeepingTheExtension) {
    EXPECT_EQ(cutToUnits("abcdef.mp3", 7), "abc.mp3");
    EXPECT_EQ(cutToUnits("abcdef.mp3", 10), "abcdef.mp3");
    EXPECT_EQ(cutToUnits(grin + grin + ".mp3", 7), grin + ".mp3");
    EXPECT_EQ(cutToUnits(grin + grin + ".mp3", 6), grin + ".mp3");
    EXPECT_EQ(cutToUnits(grin + grin + ".mp3", 5), ".mp3"); // no room for half a pair
    EXPECT_EQ(cutToUnits("abcdef.mp3", 4), "abcd");         // the extension leaves no room: the end goes
    EXPECT_EQ(cutToUnits(".abcdef", 3), ".ab");
    EXPECT_EQ(extensionStart("a.b.mp3"), 3u);
    EXPECT_EQ(extensionStart(".profile"), 8u);
    EXPECT_EQ(extensionStart("a"), 1u);
}

// On a real exFAT stick (exfat-fuse): every cleaned name is taken and lists back as it is, and each name
// refused for a character or its length is refused there too. Device names and trailing dots are what
// Windows and players refuse, exfat-fuse takes them; names that are not UTF-8 are not tried there: some it
// takes, and an overlong or surrogate form has made it stop answering.
TEST(stickname_test, AnExfatStickTakesEveryCleanedName) {
    auto exfat = test::TestMount::exfat(8 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    auto cases = characterCases();
    for (auto& c : otherCases()) {
        cases.push_back(std::move(c));
    }
    for (const auto& c : cases) {
        if (c.safe.find('/') != std::string::npos) {
            continue;
        }
        const std::string safe = exfat.path() + "/" + c.safe;
        const int fd = ::open(safe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << c.name << " -> " << c.safe << ": " << std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            EXPECT_EQ(test::listFolder(exfat.path()), std::vector<std::string>{c.safe}) << c.name;
            ::unlink(safe.c_str());
        }
        const bool refusedThere =
            c.why == Why::RefusedCharacter || c.why == Why::ControlCharacter || c.why == Why::TooLong;
        if (refusedThere && c.name.find('/') == std::string::npos) {
            const std::string original = exfat.path() + "/" + c.name;
            const int refused = ::open(original.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            EXPECT_LT(refused, 0) << c.name;
            if (refused >= 0) {
                ::close(refused);
                ::unlink(original.c_str());
            }
        }
    }
}
