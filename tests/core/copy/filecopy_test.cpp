#include "copy/filecopy.h"
#include "copy/temporaryfile.h"
#include "fs/unique_fd.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace carrytune;
using Kind = Failure::Kind;

namespace {

// O_DIRECTORY makes the open fail on anything but a folder. The result is then an invalid
// descriptor, not an exception, so callers have to check it, as copyInto does.
UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Follows links, since it uses stat. A failed call is recorded as a test failure but doesn't end
// the test: the caller goes on with an all-zero struct, so later comparisons may fail as well.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// What a copy answered, as the log shows it: empty when it copied, else the failure's text.
std::string failureText(const Expected<void>& result) {
    return result ? std::string() : result.error().text;
}

// A successful result holds no error, so the test for failure must come first: && keeps error()
// from being asked of a copy that worked.
bool failedAs(const Expected<void>& result, Kind kind) {
    return !result && result.error().kind == kind;
}

// Copies source into folder as name with a fresh copier.
Expected<void> copyInto(const std::string& source, const std::string& folder, const std::string& name,
                        FileCopier* copier = nullptr, const CopyProgress& progress = {}) {
    FileCopier own;
    // The descriptor lives until the copy has returned, as the copier gets only its number. The
    // source path is absolute in these tests, so AT_FDCWD plays no part in finding it.
    const auto dir = openFolder(folder);
    EXPECT_TRUE(dir.valid()) << folder;
    return (copier != nullptr ? *copier : own).copy(AT_FDCWD, source, dir.get(), name, progress);
}

// The checks every good copy passes: same bytes, same modification time and permission bits, and nothing else
// left in the folder.
void expectFaithfulCopy(const std::string& source, const std::string& folder, const std::string& name,
                        long mtimeResolutionNs = 1) {
    // The folder must have been empty before the copy, as the listing at the end has to hold this
    // one name and nothing else.
    const std::string copy = folder + "/" + name;
    EXPECT_EQ(test::readFile(copy), test::readFile(source));
    const auto from = statOf(source);
    const auto to = statOf(copy);
    EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec);
    // The difference must be strictly below the resolution: with the default of 1 ns only equal
    // nanoseconds pass, while 100 would let times up to 99 ns apart through. The seconds are
    // compared separately, so two times on either side of a full second never count as close.
    EXPECT_LT(std::labs(from.st_mtim.tv_nsec - to.st_mtim.tv_nsec), mtimeResolutionNs);
    EXPECT_EQ(test::listFolder(folder), std::vector<std::string>{name}) << "a temporary file was left behind";
}

} // namespace

// One row of the faithful-copy tests: how many bytes the source has and the permission bits it is
// given, which the copy must end up with exactly.
struct SizeCase {
    const char* name;
    std::size_t size;
    mode_t mode;
};

// Both tests of this suite run with the whole list of sizes, once inside the temporary folders and
// once onto a tmpfs, where source and destination are different devices.
class CopiesFaithfully : public ::testing::TestWithParam<SizeCase> {};

// Sizes around the chunk size, and modes the umask would change.
TEST_P(CopiesFaithfully, OnTheSameFileSystem) {
    const auto& c = GetParam();
    test::TempDir source, dest;
    test::writeFile(source / "song.mp3", test::noiseBytes(c.size, 1));
    // The mode is set with chmod after the file is written, because chmod isn't subject to the
    // umask, and a source of 0444 could not be opened for writing by an ordinary user any more.
    ASSERT_EQ(::chmod((source / "song.mp3").c_str(), c.mode), 0);
    // This has to come after the write, which would set the time to now. The nanoseconds are
    // neither zero nor round, so a copy that kept whole seconds or microseconds only would be
    // noticed.
    test::setModificationTime(source / "song.mp3", 1'000'000'000, 123'456'789);

    const auto result = copyInto(source / "song.mp3", dest.path(), "song.mp3");
    ASSERT_TRUE(result) << result.error().text;
    expectFaithfulCopy(source / "song.mp3", dest.path(), "song.mp3");
    // The mask 07777 drops the file type from st_mode and keeps the permission bits together with
    // setuid, setgid and sticky, so an extra bit of that kind would fail the test too.
    EXPECT_EQ(statOf(dest / "song.mp3").st_mode & 07777, c.mode);
}

TEST_P(CopiesFaithfully, OntoAnotherFileSystem) {
    const auto& c = GetParam();
    auto tmpfs = test::TestMount::tmpfs(64 << 20);
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    test::TempDir source;
    test::writeFile(source / "song.mp3", test::noiseBytes(c.size, 2));
    ASSERT_EQ(::chmod((source / "song.mp3").c_str(), c.mode), 0);
    // Only 5 ns past the full second: a time cut to microseconds would come out as 0 and miss by
    // 5, which the default resolution of 1 ns doesn't allow.
    test::setModificationTime(source / "song.mp3", 1'500'000'000, 5);

    const auto result = copyInto(source / "song.mp3", tmpfs.path(), "song.mp3");
    ASSERT_TRUE(result) << result.error().text;
    expectFaithfulCopy(source / "song.mp3", tmpfs.path(), "song.mp3");
    EXPECT_EQ(statOf(tmpfs.path() + "/song.mp3").st_mode & 07777, c.mode);
}

// The sizes take in no data at all, exactly one buffer, and three buffers with 17 bytes over, so
// that a short last piece is copied too. The modes matter as much: with a umask of 022 a file
// created as 0666 becomes 0644, so the copy has to set its bits itself, and 0444 must not get in
// the way of writing the copy's own data.
INSTANTIATE_TEST_SUITE_P(filecopy_test, CopiesFaithfully,
                         ::testing::Values(SizeCase{"Empty", 0, 0644}, SizeCase{"OneByte", 1, 0600},
                                           SizeCase{"OneBlock", 4096, 0666},
                                           SizeCase{"ChunkSize", DataCopier::bufferSize, 0755},
                                           SizeCase{"SeveralChunks", 3 * DataCopier::bufferSize + 17, 0444}),
                         test::CaseName());

// The name is taken once by a file and once by a folder. Both must give EEXIST, and the listing at
// the end shows that neither attempt left a temporary file beside them.
TEST(filecopy_test, NeverOverwritesWhatIsThere) {
    test::TempDir source, dest;
    test::writeFile(source / "a.mp3", "new");
    test::writeFile(dest / "a.mp3", "old");
    // A folder under the name of a file to be copied: publishing must neither replace it nor put
    // the file inside it.
    test::makeFolders(dest / "b.mp3");
    test::writeFile(source / "b.mp3", "new");

    struct Case {
        std::string name;
        std::string reason;
    };
    for (const auto& c : {Case{"a.mp3", "File exists"}, Case{"b.mp3", "File exists"}}) {
        const auto result = copyInto(source / c.name, dest.path(), c.name);
        EXPECT_EQ(failureText(result), c.reason) << c.name;
        // The text alone could come from another kind of failure, so the kind and the errno value
        // are checked as well.
        EXPECT_TRUE(failedAs(result, Kind::System) && result.error().error == EEXIST) << c.name;
    }
    EXPECT_EQ(test::readFile(dest / "a.mp3"), "old");
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// The pipe, the folder and the missing source must each fail with a reason of their own and leave
// nothing, so the final listing holds only the copy made through the link.
TEST(filecopy_test, CopiesOnlyRegularFiles) {
    test::TempDir source, dest;
    ASSERT_EQ(::mkfifo((source / "pipe.mp3").c_str(), 0600), 0); // reading it would wait forever
    test::makeFolders(source / "folder.mp3");
    test::writeFile(source / "real.mp3", "data");
    ASSERT_EQ(::symlink((source / "real.mp3").c_str(), (source / "link.mp3").c_str()), 0);

    EXPECT_EQ(failureText(copyInto(source / "pipe.mp3", dest.path(), "pipe.mp3")), "Not a regular file");
    EXPECT_EQ(failureText(copyInto(source / "folder.mp3", dest.path(), "folder.mp3")), "Is a directory");
    EXPECT_EQ(failureText(copyInto(source / "gone.mp3", dest.path(), "gone.mp3")),
              "No such file or directory");
    // a link is followed: the copy is a file with the target's bytes
    ASSERT_EQ(failureText(copyInto(source / "link.mp3", dest.path(), "link.mp3")), "");
    struct stat st {};
    // lstat, because stat would follow a link and report a regular file even if the copier had
    // recreated the link instead of copying its target.
    ASSERT_EQ(::lstat((dest / "link.mp3").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(test::listFolder(dest.path()), std::vector<std::string>{"link.mp3"});
}

using MountCase = test::FileSystemCase;
using Destination = test::TestDestination;

// A full tmpfs (O_TMPFILE) and a full exFAT (a named temporary file) alike.
class AFullDisk : public ::testing::TestWithParam<MountCase> {};

// The source's 12 MiB are more than either mount can hold (1 MiB for the tmpfs, 8 MiB for the
// exFAT), so the space runs out while data is being written, and the partial file has to go again.
TEST_P(AFullDisk, LeavesNoPartialFile) {
    const Destination mount(GetParam());
    if (!mount.available()) {
        GTEST_SKIP() << mount.why();
    }
    test::TempDir source;
    test::writeFile(source / "big.mp3", test::noiseBytes(12 << 20, 3));
    const auto result = copyInto(source / "big.mp3", mount.path(), "big.mp3");
    EXPECT_EQ(failureText(result), "No space left on device");
    EXPECT_TRUE(test::listFolder(mount.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(filecopy_test, AFullDisk,
                         ::testing::Values(MountCase{"Tmpfs", [] { return test::TestMount::tmpfs(1 << 20); }},
                                           MountCase{"Exfat",
                                                     [] { return test::TestMount::exfat(8 << 20); }}),
                         test::CaseName());

// The limit is 1 MiB and the source 2 MiB, so the copy runs into it halfway. The source is written
// first, as the limit holds for the whole process and would stop that write too.
TEST(filecopy_test, AFileSizeLimitLeavesNoPartialFile) {
    test::TempDir source, dest;
    test::writeFile(source / "big.mp3", test::noiseBytes(2 << 20, 4));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, which is the error the copier has to report. It
    // must be ignored before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Only the soft limit is lowered: a process without privileges could not raise its hard limit
    // again, and the tests that follow would keep the restriction.
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit is back by now, so no write can raise the signal once the old handler is in place.
    // Both are restored before the checks, which read the folder and may report failures.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(failureText(result), "File too large");
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// The callback answers true on its first call (1 < 2) and false on its second (2 < 2), so the stop
// comes with part of the four buffers copied. A count of exactly 2 shows that the copier doesn't
// ask again once it has been told to stop.
TEST(filecopy_test, AStopRequestRemovesThePartialCopy) {
    test::TempDir source, dest;
    test::writeFile(source / "big.mp3", test::noiseBytes(4 * DataCopier::bufferSize, 5));
    int calls = 0;
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3", nullptr,
                                 [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    EXPECT_TRUE(failedAs(result, Kind::Stopped)) << failureText(result);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// The done values may repeat but never go back, and the last one is the full size, so a display
// fed from them ends at 100 %. The 5 bytes over two buffers make sure that the short last piece is
// reported too.
TEST(filecopy_test, ReportsProgressUpToTheFileSize) {
    test::TempDir source, dest;
    const std::size_t size = 2 * DataCopier::bufferSize + 5;
    test::writeFile(source / "big.mp3", test::noiseBytes(size, 6));
    std::vector<std::uint64_t> seen;
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3", nullptr,
                                 [&](std::uint64_t done, std::uint64_t total) {
                                     EXPECT_EQ(total, size);
                                     seen.push_back(done);
                                     return true;
                                 });
    ASSERT_TRUE(result) << result.error().text;
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), size);
}

// An I/O error in the middle of a file can't be provoked on a real disk here: the seam gives one.
TEST(filecopy_test, AReadErrorMidwayLeavesNothing) {
    test::TempDir source, dest;
    test::writeFile(source / "big.mp3", test::noiseBytes(3 * DataCopier::bufferSize, 7));
    test::SysCallSeam seam;
    // Static, so that the hook, a lambda without captures, can reach it. It outlives the test,
    // hence the separate reset to 0 for when the test is run again in the same process.
    static int chunks;
    chunks = 0;
    seam.calls().copyFileRange = [](int in, int out, std::size_t size) -> ssize_t {
        // The first call goes through, so data has been written when the second one fails. errno
        // is set before -1 is returned, just as the real call would leave it.
        if (++chunks == 2) {
            errno = EIO;
            return -1;
        }
        return sys::realTable().copyFileRange(in, out, size);
    };
    const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3");
    EXPECT_EQ(failureText(result), "Input/output error");
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// A file system without O_TMPFILE but with RENAME_NOREPLACE (vfat in the kernel) can't be mounted here: the
// seam refuses O_TMPFILE on the local disk instead.
TEST(filecopy_test, WithoutAnonymousFilesANamedTemporaryIsPublished) {
    // One copier makes all three copies into the same folder: one that is published, one whose
    // name is taken and one that is stopped. With O_TMPFILE refused the data sits under a
    // temporary name meanwhile, and that name must be gone after each outcome.
    test::TempDir source, dest;
    test::writeFile(source / "a.mp3", test::noiseBytes(70'000, 8));
    test::writeFile(source / "b.mp3", test::noiseBytes(3 * DataCopier::bufferSize, 9));
    test::writeFile(dest / "taken.mp3", "old");
    test::setModificationTime(source / "a.mp3", 1'200'000'000, 0);
    test::SysCallSeam seam;
    seam.calls().openAnonymous = [](int, mode_t) {
        errno = EOPNOTSUPP;
        return -1;
    };
    FileCopier copier;
    const auto dir = openFolder(dest.path());

    ASSERT_EQ(failureText(copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "a.mp3")), "");
    EXPECT_EQ(copier.publishMethod(dir.get()), FileCopier::Publish::NamedTemporary);
    EXPECT_EQ(test::readFile(dest / "a.mp3"), test::readFile(source / "a.mp3"));
    EXPECT_EQ(statOf(dest / "a.mp3").st_mtim.tv_sec, 1'200'000'000);

    const auto taken = copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "taken.mp3");
    EXPECT_EQ(failureText(taken), "File exists");
    EXPECT_EQ(test::readFile(dest / "taken.mp3"), "old");

    // The callback refuses at its first report, so the copy is given up while its named temporary
    // file exists. The listing below would show that file, or b.mp3, had either stayed.
    const auto stopped = copier.copy(AT_FDCWD, source / "b.mp3", dir.get(), "b.mp3",
                                     [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_TRUE(failedAs(stopped, Kind::Stopped)) << failureText(stopped);
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "taken.mp3"}));
}

// exFAT through FUSE refuses O_TMPFILE, links and RENAME_NOREPLACE: the copy is written under a temporary
// name and renamed once the final name is found free.
TEST(filecopy_test, CopiesOntoExfat) {
    auto exfat = test::TestMount::exfat(64 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    test::TempDir source;
    test::writeFile(source / "a.mp3", test::noiseBytes(300'000, 10));
    test::writeFile(source / "b.mp3", test::noiseBytes(3 * DataCopier::bufferSize, 11));
    test::setModificationTime(source / "a.mp3", 1'300'000'000, 0);
    // group- and world-writable: bits the stick can't hold must not fail the copy
    ASSERT_EQ(::chmod((source / "a.mp3").c_str(), 0666), 0);
    // Kept for all the copies here, as publishMethod is asked of the copier that has already
    // published into this folder.
    FileCopier copier;
    const auto dir = openFolder(exfat.path());

    const auto first = copier.copy(AT_FDCWD, source / "a.mp3", dir.get(), "a.mp3");
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(copier.publishMethod(dir.get()), FileCopier::Publish::CheckedRename);
    EXPECT_EQ(test::readFile(exfat.path() + "/a.mp3"), test::readFile(source / "a.mp3"));
    // Only whole seconds are compared, because exFAT stores times more coarsely than in
    // nanoseconds.
    EXPECT_EQ(statOf(exfat.path() + "/a.mp3").st_mtim.tv_sec, 1'300'000'000);

    // the name is taken, also in another case on a stick that ignores case
    for (const char* taken : {"a.mp3", "A.MP3"}) {
        // The source is b.mp3, whose bytes differ from those of a.mp3, so an overwrite under
        // either spelling would show when a.mp3 is read again below.
        EXPECT_EQ(failureText(copier.copy(AT_FDCWD, source / "b.mp3", dir.get(), taken)), "File exists")
            << taken;
    }
    EXPECT_EQ(test::readFile(exfat.path() + "/a.mp3"), test::readFile(source / "a.mp3"));

    const auto stopped = copier.copy(AT_FDCWD, source / "b.mp3", dir.get(), "b.mp3",
                                     [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_TRUE(failedAs(stopped, Kind::Stopped)) << failureText(stopped);
    EXPECT_EQ(test::listFolder(exfat.path()), std::vector<std::string>{"a.mp3"});
}

// exfat-fuse answers a name it doesn't allow with ENOENT, which reads as a missing source; the reason must
// point at the name instead, and the name is kept as it is. A name too long, or a folder gone, is not that.
TEST(filecopy_test, NamesTheDestinationRefusesAreReportedAsSuch) {
    auto exfat = test::TestMount::exfat(16 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    test::TempDir source;
    test::writeFile(source / "song.mp3", test::noiseBytes(100'000, 12));
    // 300 characters are more than the 255 a name may have, so this one fails for its length and
    // must keep the system's own reason.
    const std::string tooLong(300, 'x');
    struct Case {
        std::string name;
        std::string reason;
    };
    FileCopier copier;
    const auto dir = openFolder(exfat.path());
    for (const auto& c : {Case{"a:b.mp3", nameRefusedReason}, Case{"what?.mp3", nameRefusedReason},
                          Case{"pipe|.mp3", nameRefusedReason}, Case{tooLong, "File name too long"}}) {
        const auto result = copier.copy(AT_FDCWD, source / "song.mp3", dir.get(), c.name);
        EXPECT_EQ(failureText(result), c.reason) << c.name;
        // Compares two truth values: the kind must be NameRefused for the three names with
        // forbidden characters, and must not be for the one that is too long.
        EXPECT_EQ(failedAs(result, Kind::NameRefused), c.reason == nameRefusedReason) << c.name;
    }
    EXPECT_TRUE(test::listFolder(exfat.path()).empty()) << "a temporary file was left behind";

    // the destination folder removed while the copy is under way: not the name's fault
    test::makeFolders(exfat.path() + "/gone");
    // Opened before the copy, so the descriptor outlives the folder's name. Once the folder is
    // removed the copier still holds it but can't create anything in it.
    const auto gone = openFolder(exfat.path() + "/gone");
    const auto result = copier.copy(AT_FDCWD, source / "song.mp3", gone.get(), "song.mp3",
                                    [&](std::uint64_t done, std::uint64_t total) {
                                        // Waits for the report that all bytes are copied, so the
                                        // folder disappears between the data and the publishing.
                                        // What fails then is the step that gives the file its
                                        // name, the same step that a refused name would fail.
                                        if (done == total) {
                                            test::removeTree(exfat.path() + "/gone");
                                        }
                                        return true;
                                    });
    EXPECT_FALSE(result);
    // Which error comes back is left open; what matters is that the user isn't told to look at a
    // name that is fine.
    EXPECT_FALSE(failedAs(result, Kind::NameRefused)) << failureText(result);
    EXPECT_NE(failureText(result), nameRefusedReason);
}

// Where a run was killed mid-copy its temporary file stays, in the destination's temporary folder; the next
// copy into that folder removes it, but never the live temporary file of another run copying there now (it
// holds a lock on it), nor anything that is not ours: a file of another name there, or a user's file named
// like our temporaries anywhere else. The temporary folder goes once nothing is left in it.
class OnEachFileSystem : public ::testing::TestWithParam<MountCase> {};

TEST_P(OnEachFileSystem, LeftoverTemporariesAreRemovedButLiveOnesAndOthersAreNot) {
    const Destination mount(GetParam());
    if (!mount.available()) {
        GTEST_SKIP() << mount.why();
    }
    test::TempDir source;
    test::writeFile(source / "a.mp3", test::noiseBytes(50'000, 13));
    const std::string stale = ".carrytune-0123456789abcdef.part", live = ".carrytune-fedcba9876543210.part";
    struct Case {
        const char* what;
        bool withLive;
        std::vector<std::string> kept; // in the temporary folder
    };
    for (const auto& c : {Case{"stale and live", true, {live, ".carrytune-notours.part", "x.part"}},
                          Case{"stale only", false, {}}}) {
        const std::string dest = mount.path() + "/" + (c.withLive ? "one" : "two");
        const std::string temporaries = dest + "/" + temporaryFolderName;
        test::writeFile(temporaries + "/" + stale, "cut short");
        test::writeFile(dest + "/" + stale, "a user's file of that name"); // not in our folder
        UniqueFd liveFd;
        if (c.withLive) {
            test::writeFile(temporaries + "/" + live, "being written");
            test::writeFile(temporaries + "/.carrytune-notours.part", "kept");
            test::writeFile(temporaries + "/x.part", "kept");
            liveFd = UniqueFd(::open((temporaries + "/" + live).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(liveFd.get(), LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
        }

        const auto result = copyInto(source / "a.mp3", dest, "a.mp3");
        ASSERT_TRUE(result) << result.error().text;
        std::vector<std::string> inDest{stale, "a.mp3"};
        if (!c.kept.empty()) {
            inDest.insert(inDest.begin() + 1, temporaryFolderName);
            EXPECT_EQ(test::listFolder(temporaries), c.kept) << c.what;
            EXPECT_EQ(test::readFile(temporaries + "/" + live), "being written") << c.what;
        }
        EXPECT_EQ(test::listFolder(dest), inDest) << c.what;
        EXPECT_EQ(test::readFile(dest + "/" + stale), "a user's file of that name") << c.what;
    }
}

// A null mount stands for a folder on the local disk. The list also serves the other TEST_P of
// this suite, further down, as gtest applies an instantiation to the whole suite wherever its
// tests are defined.
INSTANTIATE_TEST_SUITE_P(
    filecopy_test, OnEachFileSystem,
    ::testing::Values(MountCase{"LocalDisk", nullptr},
                      MountCase{"Tmpfs", [] { return test::TestMount::tmpfs(16 << 20); }},
                      MountCase{"Exfat", [] { return test::TestMount::exfat(16 << 20); }}),
    test::CaseName());

// A source cut short, grown or rewritten while it is copied must not be published as if whole: a copy of a
// file shrunk mid-copy used to be published short.
TEST_P(OnEachFileSystem, ASourceThatChangesMidCopyFailsTheCopy) {
    const Destination dest(GetParam());
    if (!dest.available()) {
        GTEST_SKIP() << dest.why();
    }
    test::TempDir source;
    const std::string song = source / "song.mp3";
    static constexpr std::size_t size = 3 * DataCopier::bufferSize;
    struct Change {
        const char* what;
        void (*apply)(const std::string& path);
    };
    for (const auto& c : {
             Change{"shrunk",
                    [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1'500'000), 0); }},
             Change{"emptied", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }},
             Change{"grown",
                    [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 4 << 20), 0); }},
             Change{"rewritten",
                    [](const std::string& path) { test::setModificationTime(path, 1'600'000'000); }},
             // as tag editors do: the same size, and the modification time put back
             Change{"rewritten in place, its time put back",
                    [](const std::string& path) {
                        const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
                        ASSERT_EQ(::pwrite(fd.get(), "ID3", 3, 0), 3);
                        test::setModificationTime(path, 1'500'000'000);
                    }},
             Change{"replaced under its name",
                    [](const std::string& path) {
                        test::writeFile(path + ".new", test::noiseBytes(size, 15));
                        test::setModificationTime(path + ".new", 1'500'000'000);
                        ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
                    }},
         }) {
        test::writeFile(song, test::noiseBytes(size, 14));
        test::setModificationTime(song, 1'500'000'000);
        // A change made within the same tick of the file system's clock would keep the change time.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bool changed = false;
        const auto result =
            copyInto(song, dest.path(), "song.mp3", nullptr, [&](std::uint64_t, std::uint64_t) {
                if (!changed) {
                    c.apply(song);
                    changed = true;
                }
                return true;
            });
        EXPECT_EQ(failureText(result), sourceChangedReason) << c.what;
        EXPECT_TRUE(failedAs(result, Kind::SourceChanged)) << c.what;
        EXPECT_TRUE(test::listFolder(dest.path()).empty()) << c.what;
    }
}

// A file that grows while it is copied is read no further than the size it had when it was opened: a source
// that never ends (a log being written, a pseudo-file) must not be copied until the disk is full.
TEST(filecopy_test, ASourceIsReadNoFurtherThanItsSizeAtTheStart) {
    test::TempDir source, dest;
    const std::string song = source / "song.mp3";
    const std::size_t size = 2 * DataCopier::bufferSize + 5; // the last chunk would ask for more
    test::writeFile(song, test::noiseBytes(size, 16));
    std::uint64_t furthest = 0;
    int grown = 0;
    const auto result =
        copyInto(song, dest.path(), "song.mp3", nullptr, [&](std::uint64_t done, std::uint64_t) {
            furthest = std::max(furthest, done);
            if (grown++ < 8) { // grows by a chunk at each chunk copied
                const UniqueFd fd(::open(song.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
                const std::string more = test::noiseBytes(DataCopier::bufferSize, 17);
                EXPECT_EQ(::write(fd.get(), more.data(), more.size()), static_cast<ssize_t>(more.size()));
            }
            return true;
        });
    EXPECT_TRUE(failedAs(result, Kind::SourceChanged)) << failureText(result);
    EXPECT_LE(furthest, size);
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// Out of space mid-file and then unable to remove the temporary file: a second fault in the clean-up must
// still leave nothing under the final name, and the next copier clears the temporary file away.
class ASecondFault : public ::testing::TestWithParam<MountCase> {};

TEST_P(ASecondFault, InTheCleanUpLeavesNothingUnderTheFinalName) {
    const Destination dest(GetParam());
    if (!dest.available()) {
        GTEST_SKIP() << dest.why();
    }
    test::TempDir source;
    test::writeFile(source / "big.mp3", test::noiseBytes(3 * DataCopier::bufferSize, 15));
    test::writeFile(source / "next.mp3", "next");
    {
        test::SysCallSeam seam;
        seam.calls().openAnonymous = [](int, mode_t) { // as on a file system without O_TMPFILE
            errno = EOPNOTSUPP;
            return -1;
        };
        static int chunks;
        chunks = 0;
        seam.calls().copyFileRange = [](int in, int out, std::size_t size) -> ssize_t {
            if (++chunks == 2) {
                errno = ENOSPC;
                return -1;
            }
            return sys::realTable().copyFileRange(in, out, size);
        };
        seam.calls().write = [](int fd, const void* buffer, std::size_t size) -> ssize_t {
            if (++chunks == 2) {
                errno = ENOSPC;
                return -1;
            }
            return sys::realTable().write(fd, buffer, size);
        };
        seam.calls().unlinkat = [](int, const char*, int) {
            errno = EIO;
            return -1;
        };
        const auto result = copyInto(source / "big.mp3", dest.path(), "big.mp3");
        EXPECT_EQ(failureText(result), "No space left on device");
    }
    EXPECT_EQ(test::listFolder(dest.path()), std::vector<std::string>{temporaryFolderName});
    const auto left = test::listFolder(dest.path() + "/" + temporaryFolderName);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(isTemporaryName(left[0])) << left[0];

    ASSERT_EQ(failureText(copyInto(source / "next.mp3", dest.path(), "next.mp3")), "");
    EXPECT_EQ(test::listFolder(dest.path()), std::vector<std::string>{"next.mp3"});
}

INSTANTIATE_TEST_SUITE_P(filecopy_test, ASecondFault,
                         ::testing::Values(MountCase{"LocalDisk", nullptr},
                                           MountCase{"Exfat",
                                                     [] { return test::TestMount::exfat(16 << 20); }}),
                         test::CaseName());

// A file system that can't hold permission bits or times (EPERM and kin) still gets the copy, silently: a
// stick must not fill the log with one line per file. An I/O error there is a failure of the device, and the
// copy is not kept.
TEST(filecopy_test, AttributesThatCantBeKept) {
    test::TempDir source;
    test::writeFile(source / "a.mp3", test::noiseBytes(10'000, 16));
    ASSERT_EQ(::chmod((source / "a.mp3").c_str(), 0666), 0); // more than the umask lets through
    using Replace = void (*)(sys::SysCallTable&);
    struct Case {
        const char* what;
        Replace replace;
        const char* reason; // empty: copied
    };
    // The errno value the hooks below give. Static because they are lambdas without captures, and
    // set anew for each row before its copy starts.
    static int error;
    // Replaces a single entry of the table, so the data, the times and the publishing still go
    // through the real calls and a failure can come only from the permission bits.
    const Replace failChmod = [](sys::SysCallTable& t) {
        t.fchmod = [](int, mode_t) {
            errno = error;
            return -1;
        };
    };
    const Replace failTimes = [](sys::SysCallTable& t) {
        t.futimens = [](int, const struct timespec*) {
            errno = error;
            return -1;
        };
    };
    // Keeps the errno value apart from the case, as the same hook is used with several: EPERM and
    // EOPNOTSUPP let the copy through, while EIO from the same call fails it.
    struct Row {
        Case c;
        int error;
    };
    for (const auto& row : {
             Row{{"chmod EPERM", failChmod, ""}, EPERM},
             Row{{"chmod EOPNOTSUPP", failChmod, ""}, EOPNOTSUPP},
             Row{{"chmod EIO", failChmod, "could not keep the permission bits: Input/output error"}, EIO},
             Row{{"times EPERM", failTimes, ""}, EPERM},
             Row{{"times EIO", failTimes, "could not keep the modification time: Input/output error"}, EIO},
         }) {
        // Folder, seam and copier are new for each row, so neither a hook nor a refusal remembered
        // from the row before can affect this one.
        test::TempDir dest;
        test::SysCallSeam seam;
        error = row.error;
        row.c.replace(seam.calls());
        const auto result = copyInto(source / "a.mp3", dest.path(), "a.mp3");
        // The reason is a plain char pointer, so its first character is tested: an empty text
        // means that the copy must succeed.
        if (*row.c.reason == '\0') {
            EXPECT_TRUE(result) << row.c.what << ": " << failureText(result);
            EXPECT_EQ(test::readFile(dest / "a.mp3"), test::readFile(source / "a.mp3")) << row.c.what;
        } else {
            EXPECT_EQ(failureText(result), row.c.reason) << row.c.what;
            // The data was copied in full by then, yet nothing may stay: a device that fails with
            // EIO on the attributes isn't trusted to have kept the bytes.
            EXPECT_TRUE(test::listFolder(dest.path()).empty()) << row.c.what;
        }
    }
}
