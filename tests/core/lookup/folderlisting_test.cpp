#include "fs/unique_fd.h"
#include "lookup/folderlisting.h"
#include "tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace carrytune;

TEST(folderlisting_test, HoldsWhatALookupWouldCallAFile) {
    test::TempDir dir;
    test::writeFile(dir / "file.mp3", "x");
    test::makeFolders(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("file.mp3", (dir / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink("folder", (dir / "to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    const UniqueFd fd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));

    FolderListing listing(fd.get());
    struct Case {
        const char* name;
        bool file;
    };
    for (const auto& c :
         {Case{"file.mp3", true}, Case{"pipe", true}, Case{"to-file", true}, Case{"folder", false},
          Case{"to-folder", false}, Case{"dangling", false}, Case{"missing", false}, Case{".", false},
          Case{"..", false}, Case{"FILE.MP3", false}}) {
        EXPECT_EQ(listing.holdsFile(c.name), c.file) << c.name;
    }
    listing.addFile("new.mp3");
    EXPECT_TRUE(listing.holdsFile("new.mp3"));
}

TEST(folderlisting_test, AFolderThatCantBeListedHoldsNothing) {
    const FolderListing listing(-1);
    EXPECT_FALSE(listing.holdsFile("anything"));
}

// A listing only saves lookups of names that are there, so the folder is listed once enough names were found
// (a run into an empty folder never lists it); a listing found out of date is dropped and its yes not taken,
// and the next listing waits for twice as many finds.
TEST(folderlisting_test, ListsAfterEnoughFindsAndDropsAListingFoundOutOfDate) {
    test::TempDir dir;
    for (int i = 0; i < 100; ++i) {
        test::writeFile(dir / ("f" + std::to_string(i)), "x");
    }
    const UniqueFd fd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    FolderLookup lookup;
    int lookups = 0;
    int listings = 0;
    bool current = true;
    const auto holds = [&](const std::string& name) {
        return lookup.holdsFile(
            name,
            [&] {
                ++lookups;
                struct stat st {};
                return ::fstatat(fd.get(), name.c_str(), &st, 0) == 0;
            },
            [&] {
                ++listings;
                return FolderListing(fd.get());
            },
            [&](const FolderListing&) { return current; });
    };
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(holds("missing" + std::to_string(i)));
    }
    EXPECT_EQ(listings, 0);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(holds("f" + std::to_string(i)));
    }
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(lookups, 50 + int(FolderLookup::listingThreshold));

    current = false; // the folder changed: the yes is not taken, the answer is a lookup's
    ASSERT_EQ(::unlink((dir / "f40").c_str()), 0);
    EXPECT_FALSE(holds("f40"));
    current = true;
    for (int i = 0; i < 2 * int(FolderLookup::listingThreshold); ++i) {
        ASSERT_TRUE(holds("f" + std::to_string(50 + i)));
        EXPECT_EQ(listings, i + 1 < 2 * int(FolderLookup::listingThreshold) ? 1 : 2) << i;
    }
}
