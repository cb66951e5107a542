// Which of the system's mounts are volumes a user would pick, and which volume holds a folder.

#include "fs/mounts.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <optional>

using namespace carrytune;

namespace {

// Compares mount point, name and type, the three fields these tests fill in.
bool sameVolume(const Volume& a, const Volume& b) {
    return a.mountPoint == b.mountPoint && a.name == b.name && a.type == b.type;
}

// Puts the whole result into the failure message, because a wrong count or order is hard to
// understand from one element.
std::string describe(const std::vector<Volume>& volumes) {
    std::string text;
    for (const auto& volume : volumes) {
        text += "{" + volume.mountPoint + ", " + volume.name + ", " + volume.type + "} ";
    }
    return text;
}

} // namespace

// One mount besides the root's, and the volume it makes, if any.
struct MountCase {
    const char* name;
    // In order: mount point, mounted source, file system type and label, which is empty when there
    // is none.
    MountEntry mount;
    // nullopt means that the mount must be dropped and only the root remains.
    std::optional<Volume> volume;
};

class OneMount : public ::testing::TestWithParam<MountCase> {};

TEST_P(OneMount, KeepsOnlyWhatAUserWouldPick) {
    const auto& c = GetParam();
    const MountEntry root{"/", "/dev/vda", "ext4", ""};
    const auto volumes = pickVolumes({root, c.mount});
    // The root comes first in the expected list, and its name is the last part of its device path,
    // vda.
    std::vector<Volume> expected{{"/", "vda", "ext4"}};
    if (c.volume) {
        expected.push_back(*c.volume);
    }
    // Must stop on a different size, because the loop below indexes both lists with the same i.
    ASSERT_EQ(volumes.size(), expected.size()) << describe(volumes);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(sameVolume(volumes[i], expected[i])) << describe(volumes);
    }
}

// The cases fix how a volume is named: the label if there is one (MUSIC), else the last part of
// the device path (/dev/sdb1 gives sdb1), and for a network share its type (nfs4). They also fix
// the borders of the places left out: /run/media/ann/MUSIC is kept although it lies under /run,
// while /run/mediaX is dropped, so the exception has to match a whole folder name and not just a
// prefix.
INSTANTIATE_TEST_SUITE_P(
    mounts_test, OneMount,
    ::testing::Values(
        MountCase{"Proc", {"/proc", "proc", "proc", ""}, std::nullopt},
        MountCase{"Sysfs", {"/sys", "sysfs", "sysfs", ""}, std::nullopt},
        MountCase{"Cgroup", {"/sys/fs/cgroup/cpu", "cgroup", "cgroup", ""}, std::nullopt},
        MountCase{"Devpts", {"/dev/pts", "devpts", "devpts", ""}, std::nullopt},
        // tmpfs is left out wherever it is mounted
        MountCase{"TmpfsOutsideSystemPlaces", {"/media/ram", "tmpfs", "tmpfs", ""}, std::nullopt},
        MountCase{"OverlayElsewhere",
                  {"/var/lib/docker/overlay2/x/merged", "overlay", "overlay", ""},
                  std::nullopt},
        MountCase{"RunMedia",
                  {"/run/media/ann/MUSIC", "/dev/sdb1", "vfat", ""},
                  Volume{"/run/media/ann/MUSIC", "sdb1", "vfat"}},
        MountCase{"Labelled",
                  {"/media/stick", "/dev/sdb1", "exfat", "MUSIC"},
                  Volume{"/media/stick", "MUSIC", "exfat"}},
        MountCase{"OtherRun", {"/run/lock/x", "/dev/sdc1", "ext4", ""}, std::nullopt},
        MountCase{"RunMediaLookalike", {"/run/mediaX", "/dev/sdc2", "ext4", ""}, std::nullopt},
        MountCase{"Gvfs", {"/run/user/1000/gvfs", "gvfsd-fuse", "fuse.gvfsd-fuse", ""}, std::nullopt},
        MountCase{"GvfsOutsideRun", {"/home/ann/.gvfs", "gvfsd-fuse", "fuse.gvfsd-fuse", ""}, std::nullopt},
        MountCase{"SnapImage", {"/snap/core/1", "/dev/loop0", "squashfs", ""}, std::nullopt},
        MountCase{"EfiPartition", {"/boot/efi", "/dev/sda1", "vfat", "EFI"}, std::nullopt},
        MountCase{"SpacesAndBytesKept",
                  {"/media/ann/MY STICK\t\xE9", "/dev/sdb2", "exfat", ""},
                  Volume{"/media/ann/MY STICK\t\xE9", "sdb2", "exfat"}},
        MountCase{"NtfsThroughFuse",
                  {"/media/win", "/dev/sda2", "fuseblk", ""},
                  Volume{"/media/win", "sda2", "fuseblk"}},
        MountCase{
            "NetworkShare", {"/mnt/nas", "server:/export", "nfs4", ""}, Volume{"/mnt/nas", "nfs4", "nfs4"}},
        MountCase{"UnknownTypeOffADevice", {"/mnt/x", "none", "weirdfs", ""}, std::nullopt}),
    test::CaseName());

// Checks what a single mount can't show: order and shadowing. The result is sorted by mount point
// whatever the order of the table, and /media/A B comes before /media/stick because an upper-case
// A sorts before a lower-case s. At /media/old a tmpfs covers an ext4, and neither is offered. The
// later mount therefore has to replace the earlier one before unwanted types are dropped, or the
// hidden ext4 would come back.
TEST(mounts_test, PicksFromAWholeMountTable) {
    const std::vector<MountEntry> mounts{
        {"/proc", "proc", "proc", ""},
        {"/", "/dev/vda", "ext4", ""},
        {"/dev/shm", "tmpfs", "tmpfs", ""},
        {"/media/stick", "/dev/sdb1", "vfat", "GONE"},
        {"/home", "/dev/sdd1", "ext4", ""},
        // the same place mounted over: the later mount is what one sees there
        {"/media/stick", "/dev/sdc1", "exfat", "MUSIC"},
        {"/media/old", "/dev/sde1", "ext4", ""},
        {"/media/old", "tmpfs", "tmpfs", ""},
        {"/media/A B", "/dev/sdf1", "vfat", "A B"},
    };
    const std::vector<Volume> expected{{"/", "vda", "ext4"},
                                       {"/home", "sdd1", "ext4"},
                                       {"/media/A B", "A B", "vfat"},
                                       {"/media/stick", "MUSIC", "exfat"}};

    const auto volumes = pickVolumes(mounts);

    ASSERT_EQ(volumes.size(), expected.size()) << describe(volumes);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(sameVolume(volumes[i], expected[i])) << "at " << i << ": " << describe(volumes);
    }
}

// The root is exempt from the rules that drop other mounts. An overlay is left out elsewhere but
// kept at /, and an empty table still yields one volume, named / and with an empty type. A caller
// can thus count on at least one entry.
TEST(mounts_test, RootIsAlwaysThere) {
    // a container's root is an overlay, and still the one place to write to
    const auto overlay = pickVolumes({{"/", "overlay", "overlay", ""}});
    ASSERT_EQ(overlay.size(), 1u) << describe(overlay);
    EXPECT_TRUE(sameVolume(overlay[0], {"/", "overlay", "overlay"})) << describe(overlay);

    // a list without the root (it could not be read) still offers it
    const auto none = pickVolumes({});
    ASSERT_EQ(none.size(), 1u) << describe(none);
    EXPECT_TRUE(sameVolume(none[0], {"/", "/", ""})) << describe(none);
}

// A path, and the mount point of the volume that holds it ("" for none).
struct HoldingCase {
    const char* name;
    std::string path;
    std::string mountPoint;
};

class VolumeHolding : public ::testing::TestWithParam<HoldingCase> {};

// volumeHolding returns an index into the list, and an index equal to the list's size means that
// no volume holds the path.
TEST_P(VolumeHolding, PicksTheLongestMountPointAboveThePath) {
    const auto& c = GetParam();
    // not sorted, so that the order can't stand in for the length
    const std::vector<Volume> volumes{{"/a/b", "b", "ext4"}, {"/", "root", "ext4"}, {"/a", "a", "ext4"}};
    const auto index = volumeHolding(volumes, c.path);
    // Turns the index for no volume into an empty string before it could be used to read past the
    // end.
    EXPECT_EQ(index < volumes.size() ? volumes[index].mountPoint : std::string(), c.mountPoint);
}

// /a/bc begins with the text /a/b, but the next character is c and not a slash, so /a/b does not
// hold it and /a is the longest match left. A relative path is held by nothing, not even by the
// root.
INSTANTIATE_TEST_SUITE_P(mounts_test, VolumeHolding,
                         ::testing::Values(HoldingCase{"Root", "/", "/"},
                                           HoldingCase{"UnderRoot", "/home/x", "/"},
                                           HoldingCase{"MountPointItself", "/a", "/a"},
                                           HoldingCase{"Below", "/a/x/y", "/a"},
                                           HoldingCase{"NestedVolume", "/a/b/c", "/a/b"},
                                           HoldingCase{"SamePrefixIsNoFolder", "/ab", "/"},
                                           HoldingCase{"SamePrefixNested", "/a/bc", "/a"},
                                           HoldingCase{"Relative", "a/b", ""}, HoldingCase{"Empty", "", ""}),
                         test::CaseName());

// With an empty list the result for no volume is 0, the list's size. A caller must compare it with
// the size before using it as an index.
TEST(mounts_test, NoVolumesHoldNothing) {
    EXPECT_EQ(volumeHolding({}, "/home"), 0u);
}

// The root needs care because it already ends in a slash: putting another one after it would give
// //, which /x does not begin with. The order of the arguments matters too, as /a holds /a/b but
// not the other way round.
TEST(mounts_test, FolderHoldsItselfAndWhatIsBelowIt) {
    EXPECT_TRUE(folderHolds("/a", "/a"));
    EXPECT_TRUE(folderHolds("/a", "/a/b"));
    EXPECT_FALSE(folderHolds("/a", "/ab"));
    EXPECT_FALSE(folderHolds("/a/b", "/a"));
    EXPECT_TRUE(folderHolds("/", "/"));
    EXPECT_TRUE(folderHolds("/", "/x"));
    EXPECT_FALSE(folderHolds("/", "x"));
}
