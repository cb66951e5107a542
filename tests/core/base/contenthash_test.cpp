// The hash that tells a copy read back from what its source read: the same bytes in any pieces give the same
// digest, and a byte changed anywhere, or one more or less, gives another.

#include "base/contenthash.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace carrytune;

namespace {

const std::string data = test::noiseBytes(300'000, 7);

ContentDigest inPieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    ContentHasher hasher;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        hasher.update(bytes.data() + from, cut - from);
        from = cut;
    }
    hasher.update(bytes.data() + from, bytes.size() - from);
    return hasher.digest();
}

} // namespace

TEST(ContentHasher, AnswersTheSameDigestWhateverThePieces) {
    const ContentDigest whole = digestOf(data);
    // Cuts at 0 and at the end feed empty pieces; 64, 1024 and 262144 are the hash's own block edges.
    const std::vector<std::vector<std::size_t>> cutsTable{
        {}, {0}, {1}, {63, 64, 65}, {1024, 1025}, {262'143, 262'144}, {150'000, 299'999}, {data.size()}};
    for (const auto& cuts : cutsTable) {
        EXPECT_EQ(inPieces(data, cuts), whole) << "cut in " << cuts.size() << " places";
    }
}

TEST(ContentHasher, TellsAnyByteChangedAddedOrLeftOut) {
    const ContentDigest whole = digestOf(data);
    for (const std::size_t at : {std::size_t{0}, data.size() / 2, data.size() - 1}) {
        std::string changed = data;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(digestOf(changed), whole) << "byte " << at;
    }
    EXPECT_NE(digestOf(data + '\0'), whole);
    EXPECT_NE(digestOf(data.substr(0, data.size() - 1)), whole);
    EXPECT_NE(digestOf(std::string(1, '\0')), digestOf(""));
}

TEST(ContentHasher, StartsAgainAfterAReset) {
    ContentHasher hasher;
    hasher.update("other", 5);
    const ContentDigest midway = hasher.digest();
    hasher.update("more", 4);
    EXPECT_NE(hasher.digest(), midway) << "feeding goes on after a digest";
    hasher.reset();
    hasher.update(data.data(), data.size());
    EXPECT_EQ(hasher.digest(), digestOf(data));
}
