// The write-behind as the copier drives it, on real file systems: which calls reach the device and over which
// ranges, watched through the seam, so that the bound on what is pending is proven by counting bytes, not by
// timing. Failures of the device and stops are given through the seam.

#include "copy/filecopy.h"
#include "fs/unique_fd.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace carrytune;
using Method = WriteBehind::Method;

namespace {

constexpr std::uint64_t MiB = 1 << 20;

// What reached the seam, in order.
struct Event {
    enum class Kind { Write, Start, Wait, DataSync, SyncFs };
    Kind kind;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool named = false;    // the (first) copy had its final name when the call was made
    std::size_t names = 0; // how many of the copies had their final names then
};

// Records the data written and the calls that push it to the device; fails the waits it is told to.
class Recorder {
public:
    explicit Recorder(std::string finalPath = {})
        : Recorder(finalPath.empty() ? std::vector<std::string>{} : std::vector<std::string>{finalPath}) {}
    // Watches the final paths of several copies, named in that order.
    explicit Recorder(std::vector<std::string> finalPaths) : m_finalPaths(std::move(finalPaths)) {
        current = this;
        auto& calls = m_seam.calls();
        calls.copyFileRange = [](int in, int out, std::size_t size) -> ssize_t {
            const ssize_t copied = sys::realTable().copyFileRange(in, out, size);
            current->add(Event::Kind::Write, 0, copied > 0 ? static_cast<std::uint64_t>(copied) : 0);
            return copied;
        };
        calls.write = [](int fd, const void* buffer, std::size_t size) -> ssize_t {
            const ssize_t put = sys::realTable().write(fd, buffer, size);
            current->add(Event::Kind::Write, 0, put > 0 ? static_cast<std::uint64_t>(put) : 0);
            return put;
        };
        calls.syncFileRange = [](int fd, off_t offset, off_t length, unsigned flags) {
            const bool wait = (flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0;
            current->add(wait ? Event::Kind::Wait : Event::Kind::Start, static_cast<std::uint64_t>(offset),
                         static_cast<std::uint64_t>(length));
            if (wait && current->failWait && current->failWait(current->waits++)) {
                errno = EIO;
                return -1;
            }
            return sys::realTable().syncFileRange(fd, offset, length, flags);
        };
        calls.fdatasync = [](int fd) {
            current->add(Event::Kind::DataSync, 0, 0);
            return sys::realTable().fdatasync(fd);
        };
        calls.syncfs = [](int fd) {
            current->add(Event::Kind::SyncFs, 0, 0);
            return sys::realTable().syncfs(fd);
        };
    }
    ~Recorder() { current = nullptr; }

    // Answers, for the n-th wait (from 0), whether it fails with EIO.
    std::function<bool(int n)> failWait;
    std::vector<Event> events;

    std::size_t count(Event::Kind kind) const {
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [kind](const Event& e) { return e.kind == kind; }));
    }
    std::uint64_t bytesWritten() const {
        std::uint64_t total = 0;
        for (const auto& e : events) {
            total += e.kind == Event::Kind::Write ? e.length : 0;
        }
        return total;
    }
    // The most bytes pending on the device when a write began: written, less the ranges waited for, none
    // after a syncfs (fdatasync is not used on the file systems here).
    std::uint64_t mostPendingBeforeAWrite() const {
        std::uint64_t pending = 0, most = 0;
        for (const auto& e : events) {
            switch (e.kind) {
            case Event::Kind::Write:
                most = std::max(most, pending);
                pending += e.length;
                break;
            case Event::Kind::Wait:
                pending -= std::min(pending, e.length);
                break;
            case Event::Kind::SyncFs:
                pending = 0;
                break;
            case Event::Kind::Start:
            case Event::Kind::DataSync:
                break;
            }
        }
        return most;
    }

private:
    // Keeps errno: the call recorded may have just failed.
    void add(Event::Kind kind, std::uint64_t offset, std::uint64_t length) {
        const int error = errno;
        std::size_t names = 0;
        for (const auto& path : m_finalPaths) {
            struct stat st {};
            names += ::stat(path.c_str(), &st) == 0 ? 1 : 0;
        }
        events.push_back({kind, offset, length, names > 0, names});
        errno = error;
    }

    static inline Recorder* current = nullptr;
    test::SysCallSeam m_seam;
    std::vector<std::string> m_finalPaths;
    int waits = 0;
};

// What a copy answered, as the log shows it: empty when it copied, else the failure's text.
std::string failureText(const Expected<void>& result) {
    return result ? std::string() : result.error().text;
}

// A fixed bound, so that what the device's speed would change is out of play.
WriteBehind::Limits fixedBound(std::uint64_t bound) {
    WriteBehind::Limits limits;
    limits.step = MiB;
    limits.initialBound = limits.minBound = limits.maxBound = bound;
    return limits;
}

UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

dev_t deviceOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_dev;
}

// Why the temporary folder's disk can't show the ranges written back, or empty when it can.
std::string whyNoRanges(const std::string& path) {
    struct statfs st {};
    if (::statfs(path.c_str(), &st) != 0) {
        return "statfs failed";
    }
    return st.f_type == 0x01021994 ? "the temporary folder is on a tmpfs, which has no device" : "";
}

// Writes size bytes to fd and tells write of them, as the copier does; false when either failed.
bool writeAndTell(int fd, WriteBehind::FileWrite& write, std::uint64_t size) {
    const std::string bytes = test::noiseBytes(size, 5);
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
           write.written(size).has_value();
}

struct FileSystemCase {
    const char* name;
    test::TestMount (*mount)();
    Method method;
};
void PrintTo(const FileSystemCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

class ALargeFile : public ::testing::TestWithParam<FileSystemCase> {};

// 12 MiB and a few bytes with a bound of 3 MiB: never more than the bound pending when a chunk is written,
// the whole file on the device before it has its name, and its name on the device at the end.
TEST_P(ALargeFile, KeepsWhatIsPendingWithinTheBound) {
    const auto& c = GetParam();
    const test::TestDestination dest(test::FileSystemCase{c.name, c.mount});
    if (!dest.available()) {
        GTEST_SKIP() << dest.why();
    }
    if (c.mount == nullptr) {
        if (const auto why = whyNoRanges(dest.path()); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    test::TempDir source;
    const std::uint64_t size = 12 * MiB + 5;
    test::writeFile(source / "big.flac", test::noiseBytes(size, 1));
    FileCopier copier(fixedBound(3 * MiB));
    const auto dir = openFolder(dest.path());
    Recorder recorder(dest.path() + "/big.flac");

    const auto result = copier.copy(AT_FDCWD, source / "big.flac", dir.get(), "big.flac");
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(copier.writeBehind().method(deviceOf(dest.path())), c.method);
    EXPECT_TRUE(test::readFile(dest.path() + "/big.flac") == test::readFile(source / "big.flac"));
    if (recorder.bytesWritten() == 0) {
        GTEST_SKIP() << "the file system cloned the file: no data was written";
    }
    EXPECT_EQ(recorder.bytesWritten(), size);
    const auto& events = recorder.events;
    if (c.method == Method::None) {
        EXPECT_EQ(recorder.events.size(), recorder.count(Event::Kind::Write))
            << "a call for a device in memory";
        return;
    }
    EXPECT_LE(recorder.mostPendingBeforeAWrite(), 3 * MiB);
    EXPECT_EQ(recorder.count(Event::Kind::DataSync), 0u);
    // The last call takes the name to the device; every call before it came before the name.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Event::Kind::SyncFs);
    EXPECT_TRUE(events.back().named);
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_FALSE(events[i].named) << "call " << i << " came after the name";
    }
    if (c.method == Method::Ranges) {
        // Each step is started as it is written and waited for later, in order, the tail included.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> started, waited;
        for (const auto& e : events) {
            if (e.kind == Event::Kind::Start || e.kind == Event::Kind::Wait) {
                (e.kind == Event::Kind::Start ? started : waited).emplace_back(e.offset, e.length);
            }
        }
        std::uint64_t next = 0;
        for (const auto& [offset, length] : started) {
            EXPECT_EQ(offset, next);
            EXPECT_LE(length, MiB);
            next = offset + length;
        }
        EXPECT_EQ(next, size);
        EXPECT_EQ(waited, started);
        // one before the name (where the data lies, the file's size and blocks), one for the name
        EXPECT_EQ(recorder.count(Event::Kind::SyncFs), 2u);
    } else {
        EXPECT_EQ(recorder.count(Event::Kind::Start) + recorder.count(Event::Kind::Wait), 0u)
            << "sync_file_range can't reach the device under FUSE";
        EXPECT_GE(recorder.count(Event::Kind::SyncFs), 4u); // 12 MiB in steps of at most 3, and the name
    }
}

INSTANTIATE_TEST_SUITE_P(
    writebehind_test, ALargeFile,
    ::testing::Values(FileSystemCase{"LocalDisk", nullptr, Method::Ranges},
                      FileSystemCase{"Exfat", [] { return test::TestMount::exfat(32 << 20); },
                                     Method::FileSystem},
                      FileSystemCase{"Tmpfs", [] { return test::TestMount::tmpfs(32 << 20); }, Method::None}),
    test::CaseName());

// Many small files on a fast disk must not pay a flush each: they are held for their names, and one syncfs
// takes their data to the device every bound's worth, another their names. And no file has its name before a
// syncfs after its data: a stick pulled out once names were written used to hold the files empty, their data
// not written yet (ext4 writes names within 5 s, delayed data up to 30 s later).
TEST(writebehind_test, SmallFilesAreNamedInBatchesOnceTheirDataIsOnTheDevice) {
    test::TempDir source, dest;
    if (const auto why = whyNoRanges(dest.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::size_t files = 40, size = 100'000;
    std::vector<std::string> finalPaths;
    for (std::size_t i = 0; i < files; ++i) {
        test::writeFile(source / ("t" + std::to_string(i)), test::noiseBytes(size, static_cast<unsigned>(i)));
        finalPaths.push_back(dest / ("t" + std::to_string(i)));
    }
    FileCopier copier(fixedBound(MiB));
    std::vector<std::pair<std::size_t, std::string>> outcomes;
    copier.setPublishedHook([&](std::size_t token, const Expected<void>& outcome) {
        outcomes.emplace_back(token, failureText(outcome));
    });
    const auto dir = openFolder(dest.path());
    struct stat folder {};
    ASSERT_EQ(::fstat(dir.get(), &folder), 0);
    Recorder recorder(finalPaths);
    for (std::size_t i = 0; i < files; ++i) {
        const std::string name = "t" + std::to_string(i);
        const auto written =
            copier.write(AT_FDCWD, source / name, dir.get(), {folder.st_dev, folder.st_ino}, name, i);
        ASSERT_TRUE(written) << name << ": " << written.error().text;
    }
    EXPECT_TRUE(copier.publishHeld());
    const auto settled = copier.writeBehind().settle(deviceOf(dest.path()));
    ASSERT_TRUE(settled) << settled.error().text;
    if (recorder.bytesWritten() == 0) {
        GTEST_SKIP() << "the file system cloned the files: no data was written";
    }
    std::vector<std::pair<std::size_t, std::string>> expected;
    for (std::size_t i = 0; i < files; ++i) {
        expected.emplace_back(i, "");
        EXPECT_TRUE(test::readFile(finalPaths[i]) == test::readFile(source / ("t" + std::to_string(i))));
    }
    EXPECT_EQ(outcomes, expected) << "each outcome, in the order written";
    EXPECT_LE(recorder.mostPendingBeforeAWrite(), MiB);
    // 4 MB in all: per MiB at most a settle of the data and one of the names, and the last syncfs.
    const std::size_t calls = recorder.events.size() - recorder.count(Event::Kind::Write);
    EXPECT_GE(recorder.count(Event::Kind::SyncFs), 4u);
    EXPECT_LE(calls, 2 * (files * size / MiB + 1) + 1);
    EXPECT_EQ(copier.writeBehind().pending(deviceOf(dest.path())), 0u);
    // File k's data is its one write (the k-th); until the first syncfs after it, it has no name.
    const auto& events = recorder.events;
    std::size_t file = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
        if (events[e].kind != Event::Kind::Write) {
            continue;
        }
        std::size_t settle = e;
        while (settle < events.size() && events[settle].kind != Event::Kind::SyncFs) {
            ++settle;
        }
        for (std::size_t before = e; before < std::min(settle + 1, events.size()); ++before) {
            EXPECT_LE(events[before].names, file)
                << "file " << file << " named before a syncfs after its data";
        }
        ++file;
    }
    EXPECT_EQ(file, files);
}

// A device that fails a write back: the file whose data the failed wait was for fails with the error and
// leaves nothing, whether it is the file being written (a step of it, waited for to keep within the bound) or
// a file written whole and held for its name (its data's settle); the other file is copied.
TEST(writebehind_test, AFailedWaitFailsTheFileItWaitedFor) {
    test::TempDir source;
    test::writeFile(source / "first.flac", test::noiseBytes(2 * MiB, 2));
    test::writeFile(source / "second.flac", test::noiseBytes(4 * MiB, 3));
    struct Case {
        const char* what;
        int failing; // the wait that fails, from 0
        std::vector<std::string> left;
        const char* firstReason; // empty: copied
        const char* secondReason;
    };
    // The first file's two steps are waited for as it is published; the second's first write past the bound
    // waits for its own first step.
    for (const auto& c : {Case{"a step of the file held", 0, {"second.flac"}, "Input/output error", ""},
                          Case{"a step of the file copying", 2, {"first.flac"}, "", "Input/output error"}}) {
        test::TempDir dest;
        if (const auto why = whyNoRanges(dest.path()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        FileCopier copier(fixedBound(3 * MiB));
        const auto dir = openFolder(dest.path());
        Recorder recorder;
        recorder.failWait = [failing = c.failing](int n) { return n == failing; };
        const auto first = copier.copy(AT_FDCWD, source / "first.flac", dir.get(), "first.flac");
        const auto second = copier.copy(AT_FDCWD, source / "second.flac", dir.get(), "second.flac");
        if (recorder.bytesWritten() == 0) {
            GTEST_SKIP() << "the file system cloned the files: no data was written";
        }
        EXPECT_EQ(failureText(first), c.firstReason) << c.what;
        EXPECT_EQ(failureText(second), c.secondReason) << c.what;
        EXPECT_EQ(test::listFolder(dest.path()), c.left) << c.what;
        const auto settled = copier.writeBehind().settle(deviceOf(dest.path()));
        EXPECT_TRUE(settled) << c.what << ": the error was the file's, and reported for it";
    }
}

// A stop asked for while the copy would wait for the device ends the copy there, and nothing of it remains.
TEST(writebehind_test, AStopInsteadOfAWaitLeavesNoPartialFile) {
    test::TempDir source, dest;
    test::writeFile(source / "big.flac", test::noiseBytes(8 * MiB, 4));
    FileCopier copier(fixedBound(2 * MiB));
    int asked = 0;
    copier.writeBehind().setWaitHook([&](bool waiting) { return !waiting || ++asked < 3; });
    const auto dir = openFolder(dest.path());
    const auto result = copier.copy(AT_FDCWD, source / "big.flac", dir.get(), "big.flac");
    if (asked == 0) {
        GTEST_SKIP() << "nothing waited for the device here (a device in memory, or a clone)";
    }
    EXPECT_TRUE(!result && result.error().isStop()) << failureText(result);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// A file given up before its name (its FileWrite gone, not kept) no longer counts as pending, while a kept
// one does until it is settled; and neither an older FileWrite, replaced by a newer file, nor one
// moved from can give up the file being written now.
TEST(writebehind_test, AFileWriteGivesItsFileUpUnlessKept) {
    test::TempDir dest;
    if (const auto why = whyNoRanges(dest.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto dir = openFolder(dest.path());
    const dev_t device = deviceOf(dest.path());
    const UniqueFd a(::open((dest / "a").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const UniqueFd b(::open((dest / "b").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const std::uint64_t size = 3 * MiB / 2; // below the bound: nothing waits, nothing settles
    {
        WriteBehind writeBehind(fixedBound(3 * MiB));
        {
            auto write = writeBehind.beginFile(a.get(), dir.get(), device);
            ASSERT_TRUE(writeAndTell(a.get(), write, size));
            EXPECT_EQ(writeBehind.pending(device), size);
        }
        EXPECT_EQ(writeBehind.pending(device), 0u) << "given up";
    }
    {
        WriteBehind writeBehind(fixedBound(3 * MiB));
        {
            auto write = writeBehind.beginFile(a.get(), dir.get(), device);
            ASSERT_TRUE(writeAndTell(a.get(), write, size));
            ASSERT_TRUE(write.endData());
            EXPECT_FALSE(write.dataOnDevice()) << "its data not yet settled";
            write.kept();
        }
        EXPECT_EQ(writeBehind.pending(device), size) << "kept";
        ASSERT_TRUE(writeBehind.settle(device));
        EXPECT_EQ(writeBehind.pending(device), 0u) << "settled";
    }
    WriteBehind writeBehind(fixedBound(3 * MiB));
    {
        std::optional<WriteBehind::FileWrite> older(writeBehind.beginFile(a.get(), dir.get(), device));
        ASSERT_TRUE(writeAndTell(a.get(), *older, size));
        std::optional<WriteBehind::FileWrite> newer(writeBehind.beginFile(b.get(), dir.get(), device));
        EXPECT_EQ(writeBehind.pending(device), 0u) << "the older file, replaced, still counts";
        ASSERT_TRUE(writeAndTell(b.get(), *newer, MiB));
        const WriteBehind::FileWrite moved(std::move(*newer));
        older.reset();
        newer.reset();
        EXPECT_EQ(writeBehind.pending(device), MiB) << "an older or a moved-from FileWrite gave the file up";
    }
    EXPECT_EQ(writeBehind.pending(device), 0u) << "given up after the move";
}
