/*
 * Runs FileCopier against real temporary folders and, where they can be mounted, real tmpfs and
 * exFAT file systems, then looks at what is left in the destination. Most tests go through
 * copyInto, which opens the folder and hands its descriptor and a bare name to the copier; those
 * that ask for the publish method keep one copier and one descriptor for several copies. Two rules
 * run through the tests: a copy appears whole under its final name or not at all, and something
 * already there is never replaced. Failures that a disk won't give on demand come from a limit on
 * the process or from a replaced system call.
 */
#include "filecopy.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"
#include "unique_fd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace carrytune;
using Status = CopyResult::Status;

namespace {

// O_DIRECTORY makes the open fail on anything but a folder. The result may therefore hold no valid
// descriptor, and it closes a valid one when it goes out of scope.
UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Uses EXPECT because ASSERT can only return from a void function. After a failed stat the caller
// still gets a struct that started zeroed, so later comparisons may fail as well.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Copies source into folder as name with a fresh copier.
CopyResult copyInto(const std::string& source, const std::string& folder, const std::string& name,
                    FileCopier* copier = nullptr, const CopyProgress& progress = {}) {
    FileCopier own;
    // The descriptor must outlive the copy, since the name is given relative to it. It is closed
    // only after copy has returned.
    const auto dir = openFolder(folder);
    EXPECT_TRUE(dir.valid()) << folder;
    return (copier != nullptr ? *copier : own).copy(AT_FDCWD, source, dir.get(), name, progress);
}

// The checks every good copy passes: same bytes, same modification time and permission bits, and nothing else
// left in the folder.
void expectFaithfulCopy(const std::string& source, const std::string& folder, const std::string& name,
                        long mtimeResolutionNs = 1) {
    // The folder must have been empty before the copy: the listing has to be exactly this one
    // name, so any other entry counts as a leftover.
    const std::string copy = folder + "/" + name;
    EXPECT_EQ(test::readFile(copy), test::readFile(source));
    const auto from = statOf(source);
    const auto to = statOf(copy);
    EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec);
    // The comparison is strict, so the default of 1 allows a difference of 0 only, which means
    // equal nanoseconds. A coarser file system would need its own step passed in here.
    EXPECT_LT(std::labs(from.st_mtim.tv_nsec - to.st_mtim.tv_nsec), mtimeResolutionNs);
    EXPECT_EQ(test::listFolder(folder), std::vector<std::string>{name}) << "a temporary file was left behind";
}

} // namespace

struct SizeCase {
    const char* name;
    std::size_t size;
    // Given to the source with chmod, and expected unchanged on the copy.
    mode_t mode;
};

class CopiesFaithfully : public ::testing::TestWithParam<SizeCase> {};

// Sizes around the chunk size, and modes the umask would change.
TEST_P(CopiesFaithfully, OnTheSameFileSystem) {
    const auto& c = GetParam();
    test::TempDir source, dest;
    test::writeFile(source / "song.mp3", test::noiseBytes(c.size, 1));
    // The umask applies when a file is created but not to chmod. With a umask of 022, a file
    // created as 0666 ends up 0644, so the source gets its exact mode here and the copier has to
    // do the like for the copy.
    ASSERT_EQ(::chmod((source / "song.mp3").c_str(), c.mode), 0);
    test::setModificationTime(source / "song.mp3", 1'000'000'000, 123'456'789);

    const auto result = copyInto(source / "song.mp3", dest.path(), "song.mp3");
    // Stops here on failure, as the checks below would only report a missing file again.
    ASSERT_EQ(result.status, Status::Copied) << result.reason;
    expectFaithfulCopy(source / "song.mp3", dest.path(), "song.mp3");
    // 07777 drops the file type and keeps the permission bits together with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(statOf(dest / "song.mp3").st_mode & 07777, c.mode);
}

// The same checks with source and destination on different devices, where neither a hard link nor
// a rename could carry the data across. Skipped with the mount's own reason where a tmpfs can't be
// mounted.
TEST_P(CopiesFaithfully, OntoAnotherFileSystem) {
    const auto& c = GetParam();
    auto tmpfs = test::TestMount::tmpfs(64 << 20);
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    test::TempDir source;
    test::writeFile(source / "song.mp3", test::noiseBytes(c.size, 2));
    ASSERT_EQ(::chmod((source / "song.mp3").c_str(), c.mode), 0);
    test::setModificationTime(source / "song.mp3", 1'500'000'000, 5);

    const auto result = copyInto(source / "song.mp3", tmpfs.path(), "song.mp3");
    ASSERT_EQ(result.status, Status::Copied) << result.reason;
    expectFaithfulCopy(source / "song.mp3", tmpfs.path(), "song.mp3");
    EXPECT_EQ(statOf(tmpfs.path() + "/song.mp3").st_mode & 07777, c.mode);
}

// Empty has no byte to copy and must still produce a file. SeveralChunks is three full chunks and
// a tail of 17 bytes, so a loop that drops a short last chunk fails. Its mode 0444 also requires
// the bytes to arrive although the finished copy is not writable by its owner.
INSTANTIATE_TEST_SUITE_P(filecopy_test, CopiesFaithfully,
                         ::testing::Values(SizeCase{"Empty", 0, 0644}, SizeCase{"OneByte", 1, 0600},
                                           SizeCase{"OneBlock", 4096, 0666},
                                           SizeCase{"ChunkSize", FileCopier::bufferSize, 0755},
                                           SizeCase{"SeveralChunks", 3 * FileCopier::bufferSize + 17, 0444}),
                         test::CaseName());

// One name is taken by a file and the other by a folder. A plain rename would silently replace the
// file and give a different error for the folder, so the same reason for both shows that a taken
// name is refused whatever holds it.
TEST(filecopy_test, NeverOverwritesWhatIsThere) {
    test::TempDir source, dest;
    test::writeFile(source / "a.mp3", "new");
    test::writeFile(dest / "a.mp3", "old");
    test::makeFolders(dest / "b.mp3");
    test::writeFile(source / "b.mp3", "new");

    struct Case {
        std::string name;
        std::string reason;
    };
    for (const auto& c : {Case{"a.mp3", "File exists"}, Case{"b.mp3", "File exists"}}) {
        const auto result = copyInto(source / c.name, dest.path(), c.name);
        EXPECT_EQ(result.status, Status::Failed) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
    }
    EXPECT_EQ(test::readFile(dest / "a.mp3"), "old");
    // The listing also shows that neither refused copy left a temporary file beside the old
    // entries.
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

TEST(filecopy_test, CopiesOnlyRegularFiles) {
    test::TempDir source, dest;
    ASSERT_EQ(::mkfifo((source / "pipe.mp3").c_str(), 0600), 0); // reading it would wait forever
    test::makeFolders(source / "folder.mp3");
    test::writeFile(source / "real.mp3", "data");
    ASSERT_EQ(::symlink((source / "real.mp3").c_str(), (source / "link.mp3").c_str()), 0);

    EXPECT_EQ(copyInto(source / "pipe.mp3", dest.path(), "pipe.mp3").reason, "Not a regular file");
    EXPECT_EQ(copyInto(source / "folder.mp3", dest.path(), "folder.mp3").reason, "Is a directory");
    EXPECT_EQ(copyInto(source / "gone.mp3", dest.path(), "gone.mp3").reason, "No such file or directory");
    // a link is followed: the copy is a file with the target's bytes
    ASSERT_EQ(copyInto(source / "link.mp3", dest.path(), "link.mp3").status, Status::Copied);
    // lstat looks at the entry itself. stat would follow a link and report a regular file even if
    // the copy had been made as a link.
    struct stat st {};
    ASSERT_EQ(::lstat((dest / "link.mp3").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Only the link's copy is there, so the three refused sources created nothing under their
    // names.
    EXPECT_EQ(test::listFolder(dest.path()), std::vector<std::string>{"link.mp3"});
}

// A full tmpfs (O_TMPFILE) and a full exFAT (the final name created, then removed) alike.
TEST(filecopy_test, AFullDiskLeavesNoPartialFile) {
    test::TempDir source;
    // 12 MiB is more than either mount can hold, 1 MiB for the tmpfs and 8 MiB for the exFAT, so
    // the space runs out partway through the data.
    test::writeFile(source / "big.mp3", test::noiseBytes(12 << 20, 3));
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one braced list. Each mount is made inside the loop
    // and lives for one round.
    for (const auto mountFull :
         {+[] { return test::TestMount::tmpfs(1 << 20); }, +[] { return test::TestMount::exfat(8 << 20); }}) {
        const auto mount = mountFull();
        if (!mount.available()) {
            // GTEST_SKIP would return from the whole test and lose the other mount, so a missing
            // one is only printed.
            std::cout << "[  SKIPPED ] " << mount.why() << "\n";
            continue;
        }
        const auto result = copyInto(source / "big.mp3", mount.path(), "big.mp3");
        EXPECT_EQ(result.status, Status::Failed);
        EXPECT_EQ(result.reason, "No space left on device");
        EXPECT_TRUE(test::listFolder(mount.path()).empty());
    }
}

TEST(filecopy_test, AFileSizeLimitLeavesNoPartialFile) {
    test::TempDir source, dest;
    // Written before the limit is lowered, because 2 MiB would not fit under it either.
    test::writeFile(source / "big.mp3", test::noiseBytes(2 << 20, 4));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, and that is the error the copier has to report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Only the soft limit drops, to 1 MiB. The hard limit stays, so an unprivileged process may
    // raise the soft one again afterwards.
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // Limit and signal handler belong to the whole process, so both are put back before the
    // results are checked and before other tests write files.
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.reason, "File too large");
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

TEST(filecopy_test, AStopRequestRemovesThePartialCopy) {
    test::TempDir source, dest;
    test::writeFile(source / "big.mp3", test::noiseBytes(4 * FileCopier::bufferSize, 5));
    // The callback returns true on its first call and false on its second, which stops the copy
    // with part of the four chunks written. The count must stay at 2: after a refusal the copier
    // may not ask again.
    int calls = 0;
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3", nullptr,
                                 [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    EXPECT_EQ(result.status, Status::Interrupted);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

TEST(filecopy_test, ReportsProgressUpToTheFileSize) {
    test::TempDir source, dest;
    const std::size_t size = 2 * FileCopier::bufferSize + 5;
    test::writeFile(source / "big.mp3", test::noiseBytes(size, 6));
    // Values may repeat but never go down, and the last must be the full size, here two chunks and
    // 5 bytes. How many reports arrive is left open, apart from there being at least one.
    std::vector<std::uint64_t> seen;
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3", nullptr,
                                 [&](std::uint64_t done, std::uint64_t total) {
                                     EXPECT_EQ(total, size);
                                     seen.push_back(done);
                                     return true;
                                 });
    ASSERT_EQ(result.status, Status::Copied);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), size);
}

// An I/O error in the middle of a file can't be provoked on a real disk here: the seam gives one.
TEST(filecopy_test, AReadErrorMidwayLeavesNothing) {
    test::TempDir source, dest;
    test::writeFile(source / "big.mp3", test::noiseBytes(3 * FileCopier::bufferSize, 7));
    test::SysCallSeam seam;
    // Static, so that the lambda below can count without a capture. It keeps its value between
    // runs in one process, hence the reset on the next line.
    static int chunks;
    chunks = 0;
    seam.calls().copyFileRange = [](int in, int out, std::size_t size) -> ssize_t {
        // The first chunk is really copied through the real table and the second fails with EIO.
        // The error thus comes when the destination already holds data that has to be cleaned up.
        if (++chunks == 2) {
            errno = EIO;
            return -1;
        }
        return sys::realTable().copyFileRange(in, out, size);
    };
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3");
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.reason, "Input/output error");
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// A file system without O_TMPFILE but with RENAME_NOREPLACE (vfat in the kernel) can't be mounted here: the
// seam refuses O_TMPFILE on the local disk instead.
TEST(filecopy_test, WithoutAnonymousFilesANamedTemporaryIsPublished) {
    test::TempDir source, dest;
    test::writeFile(source / "a.mp3", test::noiseBytes(70'000, 8));
    test::writeFile(source / "b.mp3", test::noiseBytes(3 * FileCopier::bufferSize, 9));
    test::writeFile(dest / "taken.mp3", "old");
    test::setModificationTime(source / "a.mp3", 1'200'000'000, 0);
    test::SysCallSeam seam;
    // EOPNOTSUPP is what open gives for O_TMPFILE on a file system that lacks it, so the copier
    // has to fall back to another way of publishing.
    seam.calls().openAnonymous = [](int, mode_t) {
        errno = EOPNOTSUPP;
        return -1;
    };
    FileCopier copier;
    const auto dir = openFolder(dest.path());

    ASSERT_EQ(copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "a.mp3").status, Status::Copied);
    EXPECT_EQ(copier.publishMethod(dir.get()), FileCopier::Publish::NamedTemporary);
    EXPECT_EQ(test::readFile(dest / "a.mp3"), test::readFile(source / "a.mp3"));
    EXPECT_EQ(statOf(dest / "a.mp3").st_mtim.tv_sec, 1'200'000'000);

    // The temporary file has a name of its own, so the clash with taken.mp3 shows up only if
    // publishing refuses to replace. The old content must survive.
    const auto taken = copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "taken.mp3");
    EXPECT_EQ(taken.reason, "File exists");
    EXPECT_EQ(test::readFile(dest / "taken.mp3"), "old");

    const auto stopped = copier.copy(AT_FDCWD, source / "b.mp3", dir.get(), "b.mp3",
                                     [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_EQ(stopped.status, Status::Interrupted);
    // Neither b.mp3 nor a named temporary remains, after the refused copy as well as after the
    // stopped one.
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "taken.mp3"}));
}

// On exFAT the copier ends up creating the final name itself, exclusively. A copy that stops
// halfway must then remove that very name, while a copy refused because the name is taken must
// leave the existing file alone.
TEST(filecopy_test, CopiesOntoExfat) {
    auto exfat = test::TestMount::exfat(64 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    test::TempDir source;
    test::writeFile(source / "a.mp3", test::noiseBytes(300'000, 10));
    test::writeFile(source / "b.mp3", test::noiseBytes(3 * FileCopier::bufferSize, 11));
    test::writeFile(source / "what?.mp3", "x");
    test::setModificationTime(source / "a.mp3", 1'300'000'000, 0);
    FileCopier copier;
    const auto dir = openFolder(exfat.path());

    const auto first = copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "a.mp3");
    ASSERT_EQ(first.status, Status::Copied) << first.reason;
    EXPECT_EQ(copier.publishMethod(dir.get()), FileCopier::Publish::ExclusiveCreate);
    EXPECT_EQ(test::readFile(exfat.path() + "/a.mp3"), test::readFile(source / "a.mp3"));
    // Only whole seconds are compared, since exFAT stores times more coarsely than in nanoseconds.
    EXPECT_EQ(statOf(exfat.path() + "/a.mp3").st_mtim.tv_sec, 1'300'000'000);

    // a name the file system refuses fails with its reason
    const auto refused = copier.copy(AT_FDCWD, source / "what?.mp3", dir.get(), "what?.mp3");
    EXPECT_EQ(refused.status, Status::Failed);
    EXPECT_FALSE(refused.reason.empty());

    EXPECT_EQ(copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "a.mp3").reason, "File exists");

    const auto stopped = copier.copy(AT_FDCWD, source / "b.mp3", dir.get(), "b.mp3",
                                     [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_EQ(stopped.status, Status::Interrupted);
    // a.mp3 is still listed after the second attempt to copy it, so the cleanup did not touch a
    // file that the failed copy had not created.
    EXPECT_EQ(test::listFolder(exfat.path()), std::vector<std::string>{"a.mp3"});
}
