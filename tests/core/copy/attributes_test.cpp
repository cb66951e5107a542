// Keeping a copy's permission bits and times on real files, and reading the umask from /proc. What a file
// system that can't hold them does is in filecopy_test (AttributesThatCantBeKept), through the whole copy.

#include "copy/attributes.h"
#include "fs/unique_fd.h"
#include "tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace carrytune;

namespace {

// Sets the process's umask for a test, restoring it at the end of the scope.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskFor() { ::umask(m_old); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t m_old;
};

} // namespace

// The copy is created with the source's bits less the umask; where the umask is known only the bits it took
// need setting, and where it is not known every copy is set, so the bits come out the same either way.
TEST(attributes_test, KeepsTheBitsAndTimesWhetherTheUmaskIsKnownOrNot) {
    struct Case {
        mode_t mode;
        std::optional<mode_t> umask;
    };
    const UmaskFor umask(022);
    for (const auto& c : {Case{0666, 022}, Case{0666, std::nullopt}, Case{0640, 022},
                          Case{0640, std::nullopt}, Case{0777, std::nullopt}}) {
        test::TempDir dir;
        test::writeFile(dir / "source", "data");
        ASSERT_EQ(::chmod((dir / "source").c_str(), c.mode), 0);
        test::setModificationTime(dir / "source", 1'400'000'000, 987'654'321);
        struct stat source {};
        ASSERT_EQ(::stat((dir / "source").c_str(), &source), 0);
        const UniqueFd out(::open((dir / "copy").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c.mode));
        ASSERT_TRUE(out.valid());

        const auto kept = keepAttributes(out.get(), source, c.umask);
        EXPECT_TRUE(kept) << (kept ? "" : kept.error().text);
        struct stat copy {};
        ASSERT_EQ(::stat((dir / "copy").c_str(), &copy), 0);
        const auto what = ::testing::Message() << std::oct << c.mode << (c.umask ? " known" : " unknown");
        EXPECT_EQ(copy.st_mode & 07777, c.mode) << what;
        EXPECT_EQ(copy.st_mtim.tv_sec, 1'400'000'000) << what;
        EXPECT_EQ(copy.st_mtim.tv_nsec, 987'654'321) << what;
    }
}

TEST(attributes_test, ReadsTheUmaskWithoutChangingIt) {
    test::TempDir dir;
    struct Case {
        const char* status;
        std::optional<mode_t> umask;
    };
    for (const auto& c : {
             Case{"Name:\tx\nUmask:\t0027\nState:\tR\n", 027},
             Case{"Umask:\t0777\n", 0777},
             Case{"Name:\tx\nState:\tR\n", std::nullopt},
             Case{"Name:\tx\nUmask:\tbad\n", std::nullopt},
         }) {
        test::writeFile(dir / "status", c.status);
        EXPECT_EQ(readUmask((dir / "status").c_str()), c.umask) << c.status;
    }
    EXPECT_EQ(readUmask((dir / "missing").c_str()), std::nullopt);

    const mode_t old = ::umask(027);
    const auto seen = readUmask();
    ::umask(old);
    EXPECT_EQ(seen, std::optional<mode_t>(027));
}
