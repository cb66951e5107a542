// Reading a copy back from the device: on a fake-capacity stick (bench/fakestick) the data past its real size
// reads back different while every name and size looks right; on a sound destination it reads back as
// written.

#include "fs/readback.h"
#include "fs/unique_fd.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace carrytune;
using test::TestMount;

namespace {

constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
// The fake sticks here claim 48 MiB and keep 16: a 1 MiB file written first lies within what is kept, a
// 20 MiB file written next reaches past it.
constexpr std::size_t claimed = 48 * MiB, kept = 16 * MiB;

UniqueFd openToRead(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// What a copier does: writes the bytes and flushes them to the device.
void writeAndFlush(const std::string& path, const std::string& bytes) {
    test::writeFile(path, bytes);
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::fsync(fd.get()), 0) << path;
}

std::uint64_t sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::string readAt(int fd, std::size_t size, off_t offset) {
    std::string bytes(size, '?');
    const ssize_t got = ::pread(fd, bytes.data(), size, offset);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

} // namespace

struct PastKeptCase {
    const char* name;
    TestMount::PastKept past;
};

class FakeStickImage : public ::testing::TestWithParam<PastKeptCase> {};

// The image itself: past the kept bytes a write is lost (zeros) or lands at the start again (wrap).
TEST_P(FakeStickImage, KeepsOnlyItsFirstBytes) {
    const bool wrap = GetParam().past == TestMount::PastKept::Wrap;
    auto stick = TestMount::fakeStick(kept, claimed, TestMount::StickFormat::None, GetParam().past);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    const std::string image = stick.path() + "/stick.img";
    const UniqueFd fd(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.valid()) << image;
    const std::string early = test::noiseBytes(8 * KiB, 1), late = test::noiseBytes(8 * KiB, 2);
    const off_t at = 4 * KiB;
    ASSERT_EQ(::pwrite(fd.get(), early.data(), early.size(), at), 8 * KiB);
    ASSERT_EQ(::pwrite(fd.get(), late.data(), late.size(), kept + at), 8 * KiB);
    // A write across the end of what is kept keeps its first half only.
    ASSERT_EQ(::pwrite(fd.get(), late.data(), late.size(), kept - 4 * KiB), 8 * KiB);

    const std::string zeros(8 * KiB, '\0');
    EXPECT_EQ(readAt(fd.get(), 8 * KiB, kept + at), wrap ? late : zeros);
    EXPECT_EQ(readAt(fd.get(), 8 * KiB, at), wrap ? late : early) << "wrapped writes overwrite the start";
    const std::string across = readAt(fd.get(), 8 * KiB, kept - 4 * KiB);
    EXPECT_EQ(across.substr(0, 4 * KiB), late.substr(0, 4 * KiB));
    EXPECT_EQ(across.substr(4 * KiB), wrap ? late.substr(4 * KiB) : zeros.substr(4 * KiB));
    EXPECT_EQ(sizeOf(image), claimed) << "the stick claims its whole size";
}

INSTANTIATE_TEST_SUITE_P(, FakeStickImage,
                         ::testing::Values(PastKeptCase{"Zeros", TestMount::PastKept::Zeros},
                                           PastKeptCase{"Wrap", TestMount::PastKept::Wrap}),
                         test::CaseName());

struct StickCase {
    const char* name;
    TestMount::StickFormat format;
};

class FakeStick : public ::testing::TestWithParam<StickCase> {};

// Files on the stick's file system: once the caches are dropped, the one past the kept part reads back
// different, though names and sizes are right and a read before the drop answered the data written.
TEST_P(FakeStick, LosesTheDataPastItsRealSizeWhileNamesAndSizesLookRight) {
    auto stick = TestMount::fakeStick(kept, claimed, GetParam().format);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    const std::string small = test::noiseBytes(1 * MiB, 1), large = test::noiseBytes(20 * MiB, 2);
    writeAndFlush(stick.path() + "/first.mp3", small);
    writeAndFlush(stick.path() + "/second.mp3", large);
    EXPECT_EQ(test::readFile(stick.path() + "/second.mp3"), large) << "from the page cache, all looks well";

    const UniqueFd drop(::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC));
    if (!drop || ::write(drop.get(), "1", 1) != 1) {
        GTEST_SKIP() << "the page cache can't be dropped here: /proc/sys/vm/drop_caches is not writable";
    }
    EXPECT_EQ((test::listFolder(stick.path())),
              (GetParam().format == TestMount::StickFormat::Ext4
                   ? std::vector<std::string>{"first.mp3", "lost+found", "second.mp3"}
                   : std::vector<std::string>{"first.mp3", "second.mp3"}));
    EXPECT_EQ(sizeOf(stick.path() + "/first.mp3"), small.size());
    EXPECT_EQ(sizeOf(stick.path() + "/second.mp3"), large.size());
    EXPECT_EQ(test::readFile(stick.path() + "/first.mp3"), small);
    EXPECT_NE(test::readFile(stick.path() + "/second.mp3"), large);
}

INSTANTIATE_TEST_SUITE_P(, FakeStick,
                         ::testing::Values(StickCase{"Ext4", TestMount::StickFormat::Ext4},
                                           StickCase{"Exfat", TestMount::StickFormat::Exfat}),
                         test::CaseName());

// What a run with verification does on a fake stick: the digest read back from the device differs for the
// file the stick lost, while a plain read, as every copier's, answers the data written.
TEST(DeviceReadBack, SeesWhatAFakeStickLost) {
    auto stick = TestMount::fakeStick(kept, claimed);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    const std::string small = test::noiseBytes(1 * MiB, 1), large = test::noiseBytes(20 * MiB, 2);
    writeAndFlush(stick.path() + "/first.mp3", small);
    writeAndFlush(stick.path() + "/second.mp3", large);

    DeviceReadBack readBack;
    const auto first = openToRead(stick.path() + "/first.mp3");
    EXPECT_EQ(readBack.fromDevice(first.get()), digestOf(small));
    const auto second = openToRead(stick.path() + "/second.mp3");
    EXPECT_EQ(readBack.asRead(second.get()), digestOf(large)) << "from the page cache";
    const auto fromDevice = readBack.fromDevice(second.get());
    ASSERT_TRUE(fromDevice.has_value()) << fromDevice.error().text;
    EXPECT_NE(*fromDevice, digestOf(large));
}

// On sound destinations every size reads back as written: empty, around the read buffer, several buffers.
class ReadsBackAsWritten : public ::testing::TestWithParam<test::FileSystemCase> {};

TEST_P(ReadsBackAsWritten, OnASoundDestination) {
    test::TestDestination dest(GetParam());
    if (!dest.available()) {
        GTEST_SKIP() << dest.why();
    }
    DeviceReadBack readBack;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, DeviceReadBack::bufferSize - 1,
                                   DeviceReadBack::bufferSize, 3 * DeviceReadBack::bufferSize + 5}) {
        const std::string path = dest.path() + "/song" + std::to_string(size) + ".mp3";
        const std::string bytes = test::noiseBytes(size, static_cast<unsigned>(size));
        writeAndFlush(path, bytes);
        const auto fd = openToRead(path);
        EXPECT_EQ(readBack.fromDevice(fd.get()), digestOf(bytes)) << size << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ReadsBackAsWritten,
    ::testing::Values(test::FileSystemCase{"Disk", nullptr},
                      test::FileSystemCase{"Tmpfs", [] { return TestMount::tmpfs(16 * MiB); }},
                      test::FileSystemCase{"Exfat", [] { return TestMount::exfat(16 * MiB); }}),
    test::CaseName());

// Failures no real file system here can be made to show: a flush or a read failing with an I/O error.
TEST(DeviceReadBack, AnswersTheSystemsReasonWhenAStepFails) {
    test::TempDir dir;
    test::writeFile(dir / "song.mp3", test::noiseBytes(3 * MiB, 4));
    const struct {
        const char* step;
        void (*breakIt)(sys::SysCallTable&);
    } cases[] = {
        {"flush", [](sys::SysCallTable& calls) { calls.fdatasync = [](int) { return errno = EIO, -1; }; }},
        {"second read",
         [](sys::SysCallTable& calls) {
             calls.read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
                 static int reads = 0;
                 return ++reads % 2 == 0 ? (errno = EIO, -1) : sys::realTable().read(fd, buffer, size);
             };
         }},
    };
    for (const auto& c : cases) {
        test::SysCallSeam seam;
        c.breakIt(seam.calls());
        DeviceReadBack readBack;
        const auto fd = openToRead(dir / "song.mp3");
        const auto digest = readBack.fromDevice(fd.get());
        ASSERT_FALSE(digest.has_value()) << c.step;
        EXPECT_EQ(digest.error().error, EIO) << c.step;
        EXPECT_EQ(digest.error().text, "Input/output error") << c.step;
    }
}

TEST(DeviceReadBack, StopsWhenAsked) {
    test::TempDir dir;
    test::writeFile(dir / "song.mp3", test::noiseBytes(3 * MiB, 5));
    const StopRequest stop = [] { return true; };
    DeviceReadBack readBack;
    const auto fd = openToRead(dir / "song.mp3");
    const auto digest = readBack.fromDevice(fd.get(), &stop);
    ASSERT_FALSE(digest.has_value());
    EXPECT_TRUE(digest.error().isStop());
}

// A copy's descriptor, opened for writing only, can't be read back: the caller must open it to read.
TEST(DeviceReadBack, RefusesADescriptorOpenOnlyForWriting) {
    test::TempDir dir;
    test::writeFile(dir / "song.mp3", "data");
    const UniqueFd fd(::open((dir / "song.mp3").c_str(), O_WRONLY | O_CLOEXEC));
    const auto digest = DeviceReadBack().fromDevice(fd.get());
    ASSERT_FALSE(digest.has_value());
    EXPECT_EQ(digest.error().error, EBADF);
}
