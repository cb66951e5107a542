// Room on the destination: what the file system says is free, read-only or too small for a file, and the
// sizes a person reads in the messages about it.

#include "fs/room.h"
#include "fs/unique_fd.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace carrytune;

namespace {

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Needs a folder that can be opened. A failed query is recorded with EXPECT, as a function
// returning a value can't use ASSERT, and the caller goes on with a default Room.
Room roomAt(const std::string& path) {
    const auto dir = openFolder(path);
    const auto room = roomOf(dir.get());
    EXPECT_TRUE(room.has_value()) << path << ": " << (room ? "" : room.error().text);
    return room.value_or(Room{});
}

// Writes size bytes to path; answers 0 or the errno of the failure.
int writeSized(const std::string& path, std::uint64_t size) {
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd) {
        return errno;
    }
    const std::string chunk = test::noiseBytes(64 * KiB, 3);
    for (std::uint64_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
        const ssize_t put = ::write(fd.get(), chunk.data(), want);
        if (put < 0) {
            return errno;
        }
        // write may take fewer bytes than asked, as when space runs out midway, so only what it
        // reports is counted; the next call then gives the error.
        done += static_cast<std::uint64_t>(put);
    }
    // A file system may put off allocating blocks, so a lack of room can first show up at the
    // flush.
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

} // namespace

TEST(RoomOf, ReadsWhatATmpfsHasFreeAsItFills) {
    auto tmpfs = test::TestMount::tmpfs(4 * MiB);
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    const Room empty = roomAt(tmpfs.path());
    // free is all that is left, with no reserve taken off; the reserve only comes in when a fit is
    // judged.
    EXPECT_EQ(empty.free, 4 * MiB);
    EXPECT_EQ(empty.cluster, 4 * KiB);
    EXPECT_EQ(empty.largestFile, noSizeLimit);
    EXPECT_FALSE(empty.readOnly);

    ASSERT_EQ(writeSized(tmpfs.path() + "/song.mp3", MiB), 0);
    EXPECT_EQ(roomAt(tmpfs.path()).free, 3 * MiB);
}

// A file said to fit is written whole, even the largest one: the margins are enough on real file systems.
class RoomOnAFileSystem : public ::testing::TestWithParam<test::FileSystemCase> {};

TEST_P(RoomOnAFileSystem, TheLargestFileSaidToFitIsWrittenWhole) {
    test::TestDestination dest(GetParam());
    if (!dest.available()) {
        GTEST_SKIP() << dest.why();
    }
    ASSERT_EQ(writeSized(dest.path() + "/first.mp3", 100 * KiB), 0);
    const Room room = roomAt(dest.path());
    // More than two usable clusters keep the subtraction below from wrapping and leave largest
    // above 0.
    ASSERT_GT(usable(room), 2 * room.cluster);
    // One cluster is held back as the spare that a fit asks for. With 4 KiB clusters and 1,000 KiB
    // usable, 250 - 1 = 249 clusters, or 996 KiB; a byte more needs 250 and the spare, 251.
    const std::uint64_t largest = (usable(room) / room.cluster - 1) * room.cluster;
    ASSERT_EQ(fitOf(largest, room), Fit::Fits);
    ASSERT_EQ(fitOf(largest + 1, room), Fit::NoRoom);

    EXPECT_EQ(writeSized(dest.path() + "/largest.mp3", largest), 0);
    // Less than two clusters of the usable room can be left, while a single byte asks for two: its
    // own and the spare.
    EXPECT_EQ(fitOf(1, roomAt(dest.path())), Fit::NoRoom) << "the file system is as good as full now";
}

INSTANTIATE_TEST_SUITE_P(
    , RoomOnAFileSystem,
    ::testing::Values(test::FileSystemCase{"Tmpfs", [] { return test::TestMount::tmpfs(4 * MiB); }},
                      test::FileSystemCase{"Exfat", [] { return test::TestMount::exfat(8 * MiB); }}),
    test::CaseName());

// A destination mounted read-only, the whole file system or the folder's own mount.
TEST(RoomOf, SeesADestinationMountedReadOnly) {
    auto tmpfs = test::TestMount::tmpfs(1 * MiB);
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    test::makeFolders(tmpfs.path() + "/music");
    const std::string bound = tmpfs.path() + "/bound";
    test::makeFolders(bound);
    ASSERT_EQ(::mount((tmpfs.path() + "/music").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);
    // Linux ignores MS_RDONLY in the call that makes a bind mount, so a second call sets it. It
    // marks this mount alone: the same tmpfs reached by its own path stays writable.
    ASSERT_EQ(::mount(nullptr, bound.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    EXPECT_TRUE(roomAt(bound).readOnly) << "a read-only bind mount";
    EXPECT_FALSE(roomAt(tmpfs.path()).readOnly);
    ::umount2(bound.c_str(), MNT_DETACH);

    ASSERT_TRUE(tmpfs.remountReadOnly());
    EXPECT_TRUE(roomAt(tmpfs.path()).readOnly) << "a file system remounted read-only";
}

// FAT, which this machine's kernel may lack, through the seam: its type is all that tells it.
TEST(RoomOf, KnowsFatHoldsNoFileOfFourGiB) {
    test::TempDir dir;
    test::SysCallSeam seam;
    // The real call fills in the other figures, so the temporary folder's own free space and
    // cluster size stay and only the type is swapped.
    seam.calls().fstatfs = [](int fd, struct statfs* st) {
        const int result = sys::realTable().fstatfs(fd, st);
        st->f_type = MSDOS_SUPER_MAGIC;
        return result;
    };
    const Room room = roomAt(dir.path());
    EXPECT_EQ(room.largestFile, 4 * GiB - 1);
    EXPECT_EQ(fitOf(4 * GiB, room), Fit::TooLarge);
}

TEST(RoomOf, FailsWithTheSystemsReasonWhereItCantAsk) {
    // -1 is never an open descriptor, so the kernel answers EBADF, and that number must reach the
    // caller unchanged.
    const auto room = roomOf(-1);
    ASSERT_FALSE(room.has_value());
    EXPECT_EQ(room.error().kind, Failure::Kind::System);
    EXPECT_EQ(room.error().error, EBADF);
}

// The limit follows from the type number alone, so no mount is needed. FAT keeps a file's size in
// 32 bits, which makes 4,294,967,295 bytes the largest.
TEST(LargestFileOf, LimitsOnlyFat) {
    const struct {
        long type;
        std::uint64_t largest;
    } cases[] = {
        {MSDOS_SUPER_MAGIC, 4 * GiB - 1}, // vfat and msdos
        {EXT4_SUPER_MAGIC, noSizeLimit},  {TMPFS_MAGIC, noSizeLimit},
        {BTRFS_SUPER_MAGIC, noSizeLimit}, {0x2011BAB0, noSizeLimit}, // the kernel's exFAT
        {0x65735546, noSizeLimit},                                   // FUSE: exfat-fuse says no more
    };
    for (const auto& c : cases) {
        EXPECT_EQ(largestFileOf(c.type), c.largest) << std::hex << c.type;
    }
}

struct FitCase {
    const char* name;
    std::uint64_t size;
    Room room;
    Fit fit;
};

class FitOf : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOf, CountsWholeClustersAndKeepsAMargin) {
    EXPECT_EQ(fitOf(GetParam().size, GetParam().room), GetParam().fit);
}

// A stick with 1 MiB free beyond the reserve: a file fits in it with its data in whole clusters and one more.
constexpr Room oneMiB{MiB + roomReserve, 4 * KiB, noSizeLimit, false};
// Room is plentiful here: 4 GiB - 1 takes 131,072 clusters of 32 KiB plus the spare, far below 64
// GiB, so only the FAT limit can refuse a file.
constexpr Room fat{64 * GiB, 32 * KiB, fatLargestFile, false};

// In oneMiB 256 clusters are usable: MiB - 4 KiB takes 255 and the spare, one byte more takes 257
// in all. An empty file still needs the spare, so it is refused when free equals the reserve. A
// cluster size of 0 counts as 1 byte, so MiB - 1 just fits.
INSTANTIATE_TEST_SUITE_P(
    , FitOf,
    ::testing::Values(
        FitCase{"EmptyFile", 0, oneMiB, Fit::Fits},
        FitCase{"FillsItExactly", MiB - 4 * KiB, oneMiB, Fit::Fits},
        FitCase{"OneByteMore", MiB - 4 * KiB + 1, oneMiB, Fit::NoRoom},
        FitCase{"ABitLarger", MiB, oneMiB, Fit::NoRoom},
        FitCase{"LessFreeThanTheReserve", 0, Room{roomReserve, 4 * KiB, noSizeLimit, false}, Fit::NoRoom},
        FitCase{"NothingFree", 1, Room{0, 4 * KiB, noSizeLimit, false}, Fit::NoRoom},
        FitCase{"NoClusterSize", MiB - 1, Room{MiB + roomReserve, 0, noSizeLimit, false}, Fit::Fits},
        FitCase{"AsLargeAsCanBe", noSizeLimit, oneMiB, Fit::NoRoom},
        FitCase{"LargestFatFile", 4 * GiB - 1, fat, Fit::Fits},
        FitCase{"FourGiBOnFat", 4 * GiB, fat, Fit::TooLarge},
        FitCase{"TooLargeOutranksNoRoom", 5 * GiB, Room{0, 32 * KiB, fatLargestFile, false}, Fit::TooLarge},
        FitCase{"FiveGiBOnExfat", 5 * GiB, Room{64 * GiB, 128 * KiB, noSizeLimit, false}, Fit::Fits}),
    test::CaseName());

// The extra cluster is added even when the size is already whole clusters: 4096 gives 8192. Near
// the top of the 64-bit range the sum stops at noSizeLimit; if it wrapped round to a small number,
// a huge file would seem to fit.
TEST(SpaceFor, RoundsUpToClustersAndAddsOne) {
    const struct {
        std::uint64_t size, cluster, space;
    } cases[] = {{0, 4096, 4096},
                 {1, 4096, 8192},
                 {4096, 4096, 8192},
                 {4097, 4096, 12288},
                 {5, 0, 6},
                 {100, 1, 101},
                 {noSizeLimit, 4096, noSizeLimit},
                 {noSizeLimit, 1, noSizeLimit},
                 {noSizeLimit - 1, 1, noSizeLimit},
                 {noSizeLimit - 10, 1, noSizeLimit - 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(spaceFor(c.size, c.cluster), c.space) << c.size << " in clusters of " << c.cluster;
    }
}

// Units step by 1000, not 1024, and below 1000 the count is exact, with no decimal. The unit is
// settled after rounding: 999,901 rounded up would be 1000.0 kB and so reads 1.0 MB, while 999,999
// rounded down stays at 999.9 kB.
TEST(HumanSize, WritesDecimalUnitsWithOneDecimal) {
    const struct {
        std::uint64_t bytes;
        Rounding rounding;
        const char* text;
    } cases[] = {
        {0, Rounding::Nearest, "0 bytes"},
        {1, Rounding::Nearest, "1 byte"},
        {999, Rounding::Up, "999 bytes"},
        {1000, Rounding::Nearest, "1.0 kB"},
        {1049, Rounding::Nearest, "1.0 kB"},
        {1050, Rounding::Nearest, "1.1 kB"},
        {5'200'000, Rounding::Nearest, "5.2 MB"},
        {5'449'000, Rounding::Nearest, "5.4 MB"},
        {1'100'000, Rounding::Down, "1.1 MB"},
        {1'199'999, Rounding::Down, "1.1 MB"},
        {1'100'001, Rounding::Up, "1.2 MB"},
        {999'949, Rounding::Nearest, "999.9 kB"},
        {999'950, Rounding::Nearest, "1.0 MB"}, // not "1000.0 kB"
        {999'901, Rounding::Up, "1.0 MB"},
        {999'999, Rounding::Down, "999.9 kB"},
        {4 * GiB - 1, Rounding::Nearest, "4.3 GB"},
        {64'000'000'000, Rounding::Nearest, "64.0 GB"},
        {noSizeLimit, Rounding::Nearest, "18.4 EB"},
        {noSizeLimit, Rounding::Up, "18.5 EB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(humanSize(c.bytes, c.rounding), c.text) << c.bytes;
    }
}

// The message's two figures never read the same while the need is larger than what is free.
TEST(HumanSize, ShowsANeedRoundedUpAboveTheFreeRoundedDown) {
    // With Nearest on both sides, 1,050,000 free and 1,050,001 needed would both read 1.1 MB;
    // opposite directions part them as 1.0 and 1.1. The pair at 999,999 also crosses a unit: 999.9
    // kB against 1.0 MB.
    for (const std::uint64_t free : {1'049'999ULL, 1'050'000ULL, 1'099'999ULL, 999'999ULL}) {
        EXPECT_NE(humanSize(free + 1, Rounding::Up), humanSize(free, Rounding::Down)) << free;
    }
}
