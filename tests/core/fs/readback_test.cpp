// Reading a copy back from the device: on a fake-capacity stick (bench/fakestick) the data past its real size
// reads back different while every name and size looks right; on a sound destination it reads back as
// written.

#include "fs/unique_fd.h"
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
