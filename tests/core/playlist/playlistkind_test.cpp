#include "playlist/playlistkind.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(playlistkind_test, ChoosesTheKindByTheExtensionInAnyCase) {
    EXPECT_EQ(playlistKindOf("a/party.pls"), PlaylistKind::Pls);
    EXPECT_EQ(playlistKindOf("PARTY.WPL"), PlaylistKind::Wpl);
    EXPECT_EQ(playlistKindOf("x.m3u"), PlaylistKind::M3u);
    EXPECT_EQ(playlistKindOf("x.M3u8"), PlaylistKind::M3u);
    EXPECT_EQ(playlistKindOf("/m/x.Xspf"), PlaylistKind::Xspf);
}

TEST(playlistkind_test, RefusesOtherExtensionsAndDotsInFolderNames) {
    for (const char* path : {"x.txt", "x", "x.pls.bak", "a.pls/b", "x.m3u9", "x.", ""}) {
        EXPECT_EQ(playlistKindOf(path), std::nullopt) << path;
    }
}
