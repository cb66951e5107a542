// Whether a destination file is a source's copy: same size, same modification time within the step of the
// destination's file system.

#include "lookup/samecopy.h"

#include <gtest/gtest.h>

using namespace carrytune;

namespace {

// Fields other than size and modification time stay zero from the value initialisation, so two
// results differ only in what the arguments set.
struct stat fileStat(off_t size, time_t seconds, long nanoseconds) {
    struct stat st {};
    st.st_size = size;
    st.st_mtim = {seconds, nanoseconds};
    return st;
}

// Linux statfs type numbers, written out so that a case can name a file system without having it
// mounted.
constexpr long tmpfs = 0x01021994;
constexpr long fuse = 0x65735546;
constexpr long vfat = 0x4d44;
constexpr long ext4 = 0xEF53;

} // namespace

TEST(samecopy_test, SizeAndTimeWithinTheFileSystemsStep) {
    struct Case {
        const char* what;
        struct stat copy;
        struct stat source;
        long fsType;
        bool same;
    };
    // FAT keeps even seconds only, so t and t + 2 are times it can store while t + 1 must be
    // rounded to one of them.
    const time_t t = 1'300'000'000; // an even second
    // The copy comes before the source, and only the copy's time is the coarse one. On vfat a copy
    // at t matches a source at t + 1.9 s, 1.9 s apart; on fuse a gap of exactly 2 s already fails.
    // A copy with odd nanoseconds shows no rounding, so even 1 ns of difference counts.
    for (const Case& c : {
             Case{"equal to the nanosecond", fileStat(10, t, 123), fileStat(10, t, 123), tmpfs, true},
             Case{"another size", fileStat(11, t, 0), fileStat(10, t, 0), ext4, false},
             Case{"a nanosecond apart where times are exact", fileStat(10, t, 124), fileStat(10, t, 123),
                  tmpfs, false},
             Case{"whole seconds kept (small ext4 inodes)", fileStat(10, t + 1, 0), fileStat(10, t + 1, 5000),
                  ext4, true},
             Case{"FAT's two seconds, rounded down", fileStat(10, t, 0), fileStat(10, t + 1, 900'000'000),
                  vfat, true},
             Case{"FAT's two seconds, rounded up", fileStat(10, t + 2, 0), fileStat(10, t + 1, 1), vfat,
                  true},
             Case{"more than a step apart", fileStat(10, t, 0), fileStat(10, t + 2, 0), fuse, false},
             Case{"exFAT's 10 ms", fileStat(10, t + 1, 120'000'000), fileStat(10, t + 1, 123'456'789), fuse,
                  true},
             Case{"a fine time is not rounded", fileStat(10, t, 500'000'001), fileStat(10, t, 500'000'002),
                  ext4, false},
             Case{"an hour apart", fileStat(10, t, 0), fileStat(10, t + 3600, 0), vfat, false},
         }) {
        EXPECT_EQ(sameCopy(c.copy, c.source, c.fsType), c.same) << c.what;
    }
}
