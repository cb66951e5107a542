// The data copy's choice between copy_file_range and the buffer, with copy_file_range's refusals given
// through the seam (the local disk never refuses it), and a source that ends short of its size.

#include "copy/datacopy.h"
#include "copy/writebehind.h"
#include "fs/unique_fd.h"
#include "syscall_seam.h"
#include "tempdir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace carrytune;

namespace {

constexpr std::uint64_t fileSize = 3 * DataCopier::bufferSize + 17;

// A source and a destination file in temporary folders, and the write-behind the copier reports to.
class Files {
public:
    explicit Files(const std::string& bytes) {
        test::writeFile(m_source / "in.mp3", bytes);
        m_dir.reset(::open(m_dest.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }

    // Copies in.mp3, claimed to be claimedSize bytes, to a new out.mp3 with copier.
    Expected<void> copy(DataCopier& copier, std::uint64_t claimedSize) {
        test::removeTree(m_dest / "out.mp3");
        const UniqueFd in(::open((m_source / "in.mp3").c_str(), O_RDONLY | O_CLOEXEC));
        const UniqueFd out(
            ::open((m_dest / "out.mp3").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        struct stat st {};
        EXPECT_EQ(::fstat(out.get(), &st), 0);
        auto write = m_writeBehind.beginFile(out.get(), m_dir.get(), st.st_dev);
        return copier.copy(in.get(), out.get(), claimedSize, {st.st_dev, st.st_dev}, write);
    }
    std::string copied() const { return test::readFile(m_dest / "out.mp3"); }

private:
    test::TempDir m_source, m_dest;
    UniqueFd m_dir;
    WriteBehind m_writeBehind;
};

// Empty when the copy succeeded, else its failure's text.
std::string failureText(const Expected<void>& result) {
    return result ? std::string() : result.error().text;
}

// How the seam's copy_file_range answers its n-th call (from 1) of a copy.
using RangeAnswer = ssize_t (*)(int in, int out, std::size_t size, int call);
RangeAnswer answer;
int calls;

ssize_t real(int in, int out, std::size_t size, int) {
    return sys::realTable().copyFileRange(in, out, size);
}
ssize_t refuse(int error) {
    errno = error;
    return -1;
}

struct RangeCase {
    const char* name;
    RangeAnswer answer;
    const char* failure; // empty: copied
    bool triedNextTime;  // the next copy between the same devices calls copy_file_range again
};
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

class CopyFileRange : public ::testing::TestWithParam<RangeCase> {};

// A refusal before anything is written hands the copy to the buffer and is remembered for the pair of
// devices; an answer of 0 at the start (some file systems give it instead of an error) hands this copy over
// but is tried again; a refusal once part is written is taken for an error of this copy, and fails it.
TEST_P(CopyFileRange, TakesTheBufferOnlyBeforeAnythingIsWritten) {
    const auto& c = GetParam();
    const std::string bytes = test::noiseBytes(fileSize, 1);
    Files files(bytes);
    test::SysCallSeam seam;
    answer = c.answer;
    seam.calls().copyFileRange = [](int in, int out, std::size_t length) {
        return answer(in, out, length, ++calls);
    };
    DataCopier copier;

    calls = 0;
    const auto first = files.copy(copier, fileSize);
    if (calls == 0) {
        GTEST_SKIP() << "the file system cloned the file: copy_file_range was not called";
    }
    EXPECT_EQ(failureText(first), c.failure);
    if (first) {
        EXPECT_TRUE(files.copied() == bytes);
    }
    calls = 0;
    (void)files.copy(copier, fileSize);
    EXPECT_EQ(calls > 0, c.triedNextTime);
}

INSTANTIATE_TEST_SUITE_P(
    datacopy_test, CopyFileRange,
    ::testing::Values(RangeCase{"Working", real, "", true},
                      RangeCase{"RefusedAtTheStart",
                                [](int, int, std::size_t, int) { return refuse(EOPNOTSUPP); }, "", false},
                      RangeCase{"CrossDeviceAtTheStart",
                                [](int, int, std::size_t, int) { return refuse(EXDEV); }, "", false},
                      RangeCase{"ZeroAtTheStart", [](int, int, std::size_t, int) -> ssize_t { return 0; }, "",
                                true},
                      RangeCase{"RefusedMidway",
                                [](int in, int out, std::size_t length, int call) {
                                    return call == 2 ? refuse(EINVAL) : real(in, out, length, call);
                                },
                                "Invalid argument", true},
                      RangeCase{"FailingAtTheStart", [](int, int, std::size_t, int) { return refuse(EIO); },
                                "Input/output error", true}),
    test::CaseName());

// A source that ends before the size it had when opened has shrunk meanwhile, whichever way copies it.
TEST(datacopy_test, ASourceShortOfItsSizeChanged) {
    struct Case {
        const char* what;
        bool refuseRanges;
        std::uint64_t bytes;
    };
    for (const auto& c : {Case{"copy_file_range", false, 100'000}, Case{"buffer", true, 100'000},
                          Case{"copy_file_range, empty", false, 0}, Case{"buffer, empty", true, 0}}) {
        Files files(test::noiseBytes(c.bytes, 2));
        test::SysCallSeam seam;
        if (c.refuseRanges) {
            seam.calls().copyFileRange = [](int, int, std::size_t) { return refuse(EOPNOTSUPP); };
        }
        DataCopier copier;
        const auto result = files.copy(copier, 200'000);
        EXPECT_EQ(failureText(result), sourceChangedReason) << c.what;
        EXPECT_TRUE(!result && result.error().kind == Failure::Kind::SourceChanged) << c.what;
    }
}
