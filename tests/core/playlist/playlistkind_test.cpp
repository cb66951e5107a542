/*
 * Checks how a path's extension selects a row of the playlist kind table, and the message texts
 * listing those kinds. The paths are plain text; no file is created for them.
 */
#include "playlist/playlistkind.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(playlistkind_test, ChoosesTheKindByTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        std::string_view kind;
    };
    for (const auto& c : {Case{"a/party.pls", "PLS"}, Case{"PARTY.WPL", "WPL"}, Case{"x.m3u", "M3U"},
                          Case{"x.M3u8", "M3U"}, Case{"/m/x.Xspf", "XSPF"}}) {
        const PlaylistKind* kind = playlistKindOf(c.path);
        // Ends the test before a null kind is dereferenced.
        ASSERT_NE(kind, nullptr) << c.path;
        EXPECT_EQ(kind->name, c.kind) << c.path;
    }
}

TEST(playlistkind_test, RefusesOtherExtensionsAndDotsInFolderNames) {
    // In "a.pls/b" the dot belongs to the folder; in "x.pls.bak" only the last extension counts.
    for (const char* path : {"x.txt", "x", "x.pls.bak", "a.pls/b", "x.m3u9", "x.", ""}) {
        EXPECT_EQ(playlistKindOf(path), nullptr) << path;
    }
}

// What the programs say about the kinds is made from the table.
TEST(playlistkind_test, ListsTheKindsForMessages) {
    EXPECT_EQ(playlistExtensionList(), ".pls, .wpl, .m3u, .m3u8, .xspf");
    EXPECT_EQ(playlistKindList(), "PLS (.pls), WPL (.wpl), M3U (.m3u, .m3u8) or XSPF (.xspf)");
}
