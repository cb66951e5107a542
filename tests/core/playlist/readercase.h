#pragma once
// The readers' cases: one small playlist file each under tests/data/playlists/KIND/, which is also the seed
// folder of the kind's fuzzer, decoded as a playlist file's bytes are (see playlistText) and given to the
// kind's parser. A file that can't be read fails the test, so a missing fixture never passes for an empty
// playlist.

#include "playlist/playlistkind.h"
#include "tempdir.h"
#include "text/textencoding.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace carrytune::test {

// A row of a reader's table: a fixture of the kind and the entries its parser must find in it.
struct ReaderCase {
    const char* fixture; // "GapsDoNotEndTheList.pls"
    EntryList entries;
    // When set, the entries are instead the lines of this file under tests/data/playlists (one entry a line,
    // each ended by LF), for a fixture whose entries are too garbled to write out here.
    const char* entriesFile = nullptr;
};

// Shows a case by its fixture when it fails.
inline void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.fixture;
}

// Names a case after its fixture without the extension: "GapsDoNotEndTheList".
struct FixtureName {
    template <typename Info> std::string operator()(const Info& info) const {
        const std::string file = info.param.fixture;
        return file.substr(0, file.find('.'));
    }
};

// tests/data/playlists/relative
inline std::string playlistData(const std::string& relative) {
    return std::string(CARRYTUNE_TEST_DATA) + "/playlists/" + relative;
}

// The bytes of the file at tests/data/playlists/relative; fails the test when it can't be read.
inline std::string playlistDataBytes(const std::string& relative) {
    std::ifstream in(playlistData(relative), std::ios::binary);
    std::ostringstream bytes;
    if (!in.is_open()) {
        ADD_FAILURE() << "can't read " << playlistData(relative);
        return {};
    }
    bytes << in.rdbuf();
    return bytes.str();
}

// The entries parse finds in the fixture of kind ("pls"), read as the readers read a playlist file's text.
inline EntryList parseFixture(const std::string& kind, const std::string& fixture, ParseText parse) {
    std::string bytes = playlistDataBytes(kind + "/" + fixture);
    StopCheck never;
    return parse(playlistText(bytes), never);
}

// The entries a case expects.
inline EntryList expectedEntries(const ReaderCase& c) {
    if (c.entriesFile == nullptr) {
        return c.entries;
    }
    const std::string bytes = playlistDataBytes(c.entriesFile);
    EntryList lines;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

// Every file in the kind's folder has a row, and every row a file: a fixture nobody checks is only a seed.
inline void expectEveryFixtureHasACase(const std::string& kind, const std::vector<ReaderCase>& cases) {
    std::vector<std::string> fixtures;
    for (const auto& c : cases) {
        fixtures.emplace_back(c.fixture);
    }
    std::sort(fixtures.begin(), fixtures.end());
    EXPECT_EQ(listFolder(playlistData(kind)), fixtures);
}

} // namespace carrytune::test
