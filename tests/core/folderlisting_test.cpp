/*
 * Checks that FolderListing, built from an open folder's descriptor, answers by exact name whether
 * a non-folder is there, judging links by their targets.
 */
#include "folderlisting.h"
#include "tempdir.h"
#include "unique_fd.h"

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
    // The link is an entry of the folder, but following it finds nothing, so it must not count as
    // a file.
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
    // No such file is created on disk: addFile alone makes the name known to the listing.
    listing.addFile("new.mp3");
    EXPECT_TRUE(listing.holdsFile("new.mp3"));
}

TEST(folderlisting_test, AFolderThatCantBeListedHoldsNothing) {
    // -1 is never a valid descriptor, so the listing must stay empty and usable.
    const FolderListing listing(-1);
    EXPECT_FALSE(listing.holdsFile("anything"));
}
