// The test support's mounts.h comes first on the include path and shadows the core's header of that name.
#include "mounts.h"
#include "testmount.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

using namespace carrytune;

namespace {

// Compares only the mount point, name and type; a difference in any other member would pass
// unnoticed.
bool sameVolume(const Volume& a, const Volume& b) {
    return a.mountPoint == b.mountPoint && a.name == b.name && a.type == b.type;
}

// Lays the whole list out as {mount point, name, type} groups, so that a failed check shows every
// volume parsed. An empty list gives an empty text.
std::string describe(const std::vector<Volume>& volumes) {
    std::string text;
    for (const auto& volume : volumes) {
        text += "{" + volume.mountPoint + ", " + volume.name + ", " + volume.type + "} ";
    }
    return text;
}

} // namespace

// One line of /proc/self/mountinfo, and the volume it makes, if any.
struct MountLineCase {
    const char* name;
    // Written without its line end, which the test adds.
    std::string line;
    // std::nullopt means that the parser must return no volume at all for the line.
    std::optional<Volume> volume;
};

class MountLine : public ::testing::TestWithParam<MountLineCase> {};

TEST_P(MountLine, KeepsOnlyWhatAUserWouldPick) {
    const auto& c = GetParam();
    const auto volumes = parseMountInfo(c.line + "\n");
    // The early return also keeps the code below from dereferencing an empty optional.
    if (!c.volume) {
        EXPECT_TRUE(volumes.empty()) << describe(volumes);
        return;
    }
    // An assertion and not an expectation, because volumes[0] does not exist when the list is
    // empty.
    ASSERT_EQ(volumes.size(), 1u) << describe(volumes);
    EXPECT_TRUE(sameVolume(volumes[0], *c.volume)) << describe(volumes);
}

// The fifth field is the mount point, and the type and source follow the lone "-". In RunMedia the
// source /dev/sdb1 gives the name "sdb1"; in NetworkShare the source server:/export is no device
// path, and the name is the type, "nfs4". OptionalFields has /mnt1 as its fourth field, the root
// within the file system, which must not be taken for the mount point /mnt2. GoogleTest needs the
// generated names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    mounts_test, MountLine,
    ::testing::Values(
        MountLineCase{"Proc", "21 27 0:20 / /proc rw,relatime - proc proc rw", std::nullopt},
        MountLineCase{"Sysfs", "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw", std::nullopt},
        MountLineCase{"Cgroup", "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu", std::nullopt},
        MountLineCase{"Devpts", "26 23 0:24 / /dev/pts rw - devpts devpts rw,mode=600", std::nullopt},
        // tmpfs is left out wherever it is mounted
        MountLineCase{"TmpfsOutsideSystemPlaces", "40 27 0:40 / /media/ram rw - tmpfs tmpfs rw",
                      std::nullopt},
        MountLineCase{"RootOnADevice", "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw",
                      Volume{"/", "vda", "ext4"}},
        // a container's root is an overlay, and still the one place to write to
        MountLineCase{"RootOnOverlay", "500 400 0:50 / / rw - overlay overlay rw,lowerdir=/a",
                      Volume{"/", "overlay", "overlay"}},
        MountLineCase{"OverlayElsewhere",
                      "501 500 0:51 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw",
                      std::nullopt},
        MountLineCase{"RunMedia", "60 27 8:17 / /run/media/ann/MUSIC rw - vfat /dev/sdb1 rw",
                      Volume{"/run/media/ann/MUSIC", "sdb1", "vfat"}},
        MountLineCase{"OtherRun", "61 27 8:33 / /run/lock/x rw - ext4 /dev/sdc1 rw", std::nullopt},
        MountLineCase{"RunMediaLookalike", "62 27 8:34 / /run/mediaX rw - ext4 /dev/sdc2 rw", std::nullopt},
        MountLineCase{"Gvfs", "63 27 0:60 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw",
                      std::nullopt},
        MountLineCase{"SnapImage", "64 27 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro", std::nullopt},
        MountLineCase{"EfiPartition", "65 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw", std::nullopt},
        // space, tab and backslash come as octal escapes
        MountLineCase{"EscapedMountPoint",
                      "66 27 8:18 / /media/ann/MY\\040STICK\\011\\134x rw - exfat /dev/sdb2 rw",
                      Volume{"/media/ann/MY STICK\t\\x", "sdb2", "exfat"}},
        MountLineCase{"NtfsThroughFuse", "67 27 8:2 / /media/win rw - fuseblk /dev/sda2 rw",
                      Volume{"/media/win", "sda2", "fuseblk"}},
        MountLineCase{"NetworkShare", "68 27 0:70 / /mnt/nas rw - nfs4 server:/export rw",
                      Volume{"/mnt/nas", "nfs4", "nfs4"}},
        // optional fields stand between the options and the "-"
        MountLineCase{"OptionalFields",
                      "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 shared:7 - ext3 /dev/root rw",
                      Volume{"/mnt2", "root", "ext3"}},
        MountLineCase{"NoSeparator", "36 35 98:0 / /mnt2 rw ext3 /dev/root rw", std::nullopt},
        MountLineCase{"TooShort", "36 35", std::nullopt}),
    test::CaseName());

// Joins what single lines can't show: mounts that cover each other, labels, sorting, and an empty
// and a broken line that must be skipped without ending the parse. The last line has no line end
// and must still count.
TEST(mounts_test, ParsesAWholeMountTable) {
    const std::string mountInfo = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                                  "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                  "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
                                  "\n"
                                  "70 27 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n"
                                  "71 27 8:49 / /home rw - ext4 /dev/sdd1 rw\n"
                                  "broken line\n"
                                  // the same place mounted over: the later mount is what one sees there
                                  "72 70 8:33 / /media/stick rw - exfat /dev/sdc1 rw\n"
                                  "73 27 8:65 / /media/old rw - ext4 /dev/sde1 rw\n"
                                  "74 73 0:80 / /media/old rw - tmpfs tmpfs rw\n"
                                  "75 27 8:81 / /media/A\\040B rw - vfat /dev/sdf1 rw";
    // The label of /dev/sdb1 must not turn up, since the later mount of /dev/sdc1 covers it at
    // /media/stick. Devices without a label, such as /dev/vda, keep the device name.
    const std::vector<DeviceLabel> labels{
        {"/dev/sdc1", "MUSIC"}, {"/dev/sdb1", "GONE"}, {"/dev/sdf1", "A B"}};
    // Sorted by mount point, not in table order: /home is mounted after the first stick but comes
    // before it here. /media/old is missing because a tmpfs covers it: the tmpfs is left out, and
    // the ext4 volume beneath must not reappear in its place.
    const std::vector<Volume> expected{{"/", "vda", "ext4"},
                                       {"/home", "sdd1", "ext4"},
                                       {"/media/A B", "A B", "vfat"},
                                       {"/media/stick", "MUSIC", "exfat"}};

    const auto volumes = parseMountInfo(mountInfo, labels);

    // Stops here on a different count, as the loop indexes volumes by the size of expected.
    ASSERT_EQ(volumes.size(), expected.size()) << describe(volumes);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(sameVolume(volumes[i], expected[i])) << "at " << i << ": " << describe(volumes);
    }
}

// A path, and the mount point of the volume that holds it ("" for none).
struct HoldingCase {
    const char* name;
    std::string path;
    std::string mountPoint;
};

class VolumeHolding : public ::testing::TestWithParam<HoldingCase> {};

// For "/a/b/c" all three volumes lie above the path, and "/a/b" wins as the longest. "/ab" merely
// starts with the same letters as "/a", so it falls to "/". A relative or empty path belongs to
// none, not even to "/".
TEST_P(VolumeHolding, PicksTheLongestMountPointAboveThePath) {
    const auto& c = GetParam();
    // not sorted, so that the order can't stand in for the length
    const std::vector<Volume> volumes{{"/a/b", "b", "ext4"}, {"/", "root", "ext4"}, {"/a", "a", "ext4"}};
    const auto index = volumeHolding(volumes, c.path);
    // An index at or past the size stands for no volume, so it is checked before it is used.
    EXPECT_EQ(index < volumes.size() ? volumes[index].mountPoint : std::string(), c.mountPoint);
}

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

// With an empty list the answer for none is 0, which equals the size; a caller has to compare with
// the size before indexing.
TEST(mounts_test, NoVolumesHoldNothing) {
    EXPECT_EQ(volumeHolding({}, "/home"), 0u);
}

TEST(mounts_test, FolderHoldsItselfAndWhatIsBelowIt) {
    EXPECT_TRUE(folderHolds("/a", "/a"));
    EXPECT_TRUE(folderHolds("/a", "/a/b"));
    EXPECT_FALSE(folderHolds("/a", "/ab"));
    EXPECT_FALSE(folderHolds("/a/b", "/a"));
    // The root already ends in a slash, so a rule that only looks for the folder followed by "/"
    // would search for "//" and miss "/x".
    EXPECT_TRUE(folderHolds("/", "/"));
    EXPECT_TRUE(folderHolds("/", "/x"));
    EXPECT_FALSE(folderHolds("/", "x"));
}

// Reads the real mounts of the machine, so it checks only rules that don't depend on which volumes
// are there.
TEST(mounts_test, ThisSystemHasItsRootAndNoPseudoFileSystems) {
    const auto volumes = listVolumes();
    EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(), [](const Volume& v) {
        return v.mountPoint == "/";
    })) << describe(volumes);
    for (const auto& volume : volumes) {
        // Refuses /proc and /sys themselves as well as mounts below them, such as /sys/fs/cgroup.
        EXPECT_FALSE(folderHolds("/proc", volume.mountPoint) || folderHolds("/sys", volume.mountPoint))
            << describe(volumes);
        EXPECT_NE(volume.type, "tmpfs") << describe(volumes);
    }
    // Equal neighbours count as sorted, so a mount point listed twice would not fail here.
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; }));
}

TEST(mounts_test, AStickMountedNowIsListedAndATmpfsIsNot) {
    auto stick = test::TestMount::exfat(4 << 20);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    auto ram = test::TestMount::tmpfs(1 << 20);
    // Listed only after both mounts were attempted, so a tmpfs that is missing from the list was
    // left out and not merely mounted too late.
    const auto volumes = listVolumes();
    const auto index = volumeHolding(volumes, stick.path());
    ASSERT_LT(index, volumes.size()) << describe(volumes);
    EXPECT_EQ(volumes[index].mountPoint, stick.path());
    // The prefix accepts both "fuseblk" and types of the form "fuse.name".
    EXPECT_TRUE(volumes[index].type.starts_with("fuse")) << volumes[index].type;
    if (ram.available()) {
        // With the tmpfs left out, its path falls to a volume further up, at the latest "/". The
        // index is used directly, which relies on the root being listed.
        EXPECT_NE(volumes[volumeHolding(volumes, ram.path())].mountPoint, ram.path()) << describe(volumes);
    }
}
