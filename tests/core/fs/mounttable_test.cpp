// The mount table read from mountinfo text, without touching the mounts; and this system's own table.

#include "fs/mounttable.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(mounttable_test, ReadsMountPointsTypesAndSourcesWithTheirEscapes) {
    // The fields between the mount options and the lone "-" vary in number: none for /proc, one
    // for /, two for /mnt/share. Type and source can therefore only be found from the separator,
    // not by counting columns.
    const std::string text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "35 22 0:31 / /proc rw,nosuid - proc proc rw\n"
                             "40 22 8:17 / /media/My\\040Stick rw - vfat /dev/sdb1 rw,fmask=0022\n"
                             "41 22 0:50 / /mnt/share rw master:7 shared:9 - fuse.sshfs user@host:/srv rw\n"
                             "garbage without the separator\n"
                             "42 22 0:51 / /mnt/cut rw -\n";
    const auto mounts = parseMountInfo(text);
    // Six lines go in and four come out: one has no separator, the last has nothing after it. The
    // assertion stops the test before mounts[3] could be read out of range.
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].type, "ext4");
    EXPECT_EQ(mounts[0].device, "/dev/sda1");
    // Octal 040 is 32, a space.
    EXPECT_EQ(mounts[2].mountPoint, "/media/My Stick");
    EXPECT_EQ(mounts[2].type, "vfat");
    EXPECT_EQ(mounts[3].mountPoint, "/mnt/share");
    EXPECT_EQ(mounts[3].type, "fuse.sshfs");
    EXPECT_EQ(mounts[3].device, "user@host:/srv");
    EXPECT_TRUE(isMountPoint(mounts, "/media/My Stick"));
    // A folder that merely contains a mount point doesn't count as one.
    EXPECT_FALSE(isMountPoint(mounts, "/media"));
}

TEST(mounttable_test, ThisSystemsTableHasTheRoot) {
    EXPECT_TRUE(isMountPoint(readMountTable(), "/"));
    // A table that can't be opened reads as empty.
    EXPECT_TRUE(readMountTable("/no/such/mountinfo").empty());
}
