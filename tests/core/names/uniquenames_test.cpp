#include "names/stickname.h"
#include "names/uniquenames.h"

#include <gtest/gtest.h>

using namespace carrytune;

namespace {

FileId file(ino_t inode) {
    return {1, inode};
}

struct Claim {
    ino_t file;
    std::string name;
    std::string given;
};

} // namespace

// Two different files that came out under one name: the later gets " (2)" before its extension, never the
// earlier's name. Names compare as a stick compares them. The same file asking again gets the same answer,
// so a file named twice in a playlist is copied once.
TEST(uniquenames_test, GivesEachFileANameOfItsOwn) {
    UniqueNames names;
    for (const auto& c : std::vector<Claim>{
             {1, "a_b.mp3", "a_b.mp3"},
             {2, "a_b.mp3", "a_b (2).mp3"},
             {1, "a_b.mp3", "a_b.mp3"},
             {3, "A_B.MP3", "A_B (3).MP3"},
             {2, "a_b.mp3", "a_b (2).mp3"},
             {4, "a_b (2).mp3", "a_b (2) (2).mp3"}, // a name that is a given one already
             {5, "\xC3\xA4.mp3", "\xC3\xA4.mp3"},
             {6, "\xC3\x84.mp3", "\xC3\x84 (2).mp3"}, // ä and Ä are one name on a stick
             {7, "noext", "noext"},
             {8, "noext", "noext (2)"},
             {9, "a.tar.gz", "a.tar.gz"},
             {10, "a.tar.gz", "a.tar (2).gz"},
             {1, "other.mp3", "other.mp3"}, // the same file under a second name (a hard link) gets both
         }) {
        EXPECT_EQ(names.claim(file(c.file), c.name), c.given) << c.file << " " << c.name;
    }
}

// The numbers go on from where they stopped: many files of one name each find theirs at once, in order.
TEST(uniquenames_test, ManyFilesOfOneNameAreNumberedInOrder) {
    UniqueNames names;
    EXPECT_EQ(names.claim(file(0), "track.mp3"), "track.mp3");
    for (ino_t i = 1; i < 20'000; ++i) {
        ASSERT_EQ(names.claim(file(i), "Track.mp3"), "Track (" + std::to_string(i + 1) + ").mp3");
    }
}

// A numbered name must still fit on a stick: the base gives way, never the number or the extension.
TEST(uniquenames_test, NumberedNamesFitOnAStick) {
    const std::string longName = std::string(251, 'x') + ".mp3";
    UniqueNames names;
    EXPECT_EQ(names.claim(file(1), longName), longName);
    const std::string second = names.claim(file(2), longName);
    EXPECT_EQ(second, std::string(247, 'x') + " (2).mp3");
    EXPECT_EQ(utf16Units(second), stickNameUnits);
    const std::string noExtension(255, 'y');
    EXPECT_EQ(numberedCopyName(noExtension, 12), std::string(250, 'y') + " (12)");
    const std::string grin = "\xF0\x9F\x98\x80";
    std::string grins;
    for (int i = 0; i < 125; ++i) {
        grins += grin;
    }
    EXPECT_EQ(numberedCopyName(grins + ".mp3", 2), grins.substr(0, 4 * 123) + " (2).mp3"); // 246 + 4 + 4
}
