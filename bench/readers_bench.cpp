// Reading PLS and WPL playlists of 10^4, 10^5 and 10^6 entries, to show the readers are one linear pass.
//
// Each playlist is written once per size into a temporary folder (removed at exit) and read again on every
// iteration through ReadPlsFile / ReadWplFile; items per second are entries per second, so equal rates across
// the sizes mean the time grows linearly with the list.

#include "entrylist.h"
#include "plsreader.h"
#include "wplreader.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace {

// A temporary folder holding the playlists, made on first use and removed with everything in it at exit.
class FixtureFolder {
public:
    static FixtureFolder& instance() {
        static FixtureFolder folder;
        return folder;
    }
    ~FixtureFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FixtureFolder(const FixtureFolder&) = delete;
    FixtureFolder& operator=(const FixtureFolder&) = delete;

    // The path of the playlist of kind ("pls" or "wpl") with entries entries, written on first request.
    const std::string& playlist(const std::string& kind, long entries) {
        const auto key = std::make_pair(kind, entries);
        auto found = m_playlists.find(key);
        if (found == m_playlists.end()) {
            const std::string path = m_path + "/list" + std::to_string(entries) + "." + kind;
            write(path, kind == "pls" ? plsText(entries) : wplText(entries));
            found = m_playlists.emplace(key, path).first;
        }
        return found->second;
    }

private:
    FixtureFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "carrytune-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
    }

    static void write(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }

    static std::string plsText(long entries) {
        std::string text = "[playlist]\r\n";
        for (long n = 1; n <= entries; ++n) {
            const std::string number = std::to_string(n);
            text += "File" + number + "=/home/user/Music/Artist " + std::to_string(n % 97) + "/Album " +
                    std::to_string(n % 13) + "/" + number + " - Title.mp3\r\n";
            text += "Title" + number + "=Artist - Title " + number + "\r\n";
            text += "Length" + number + "=" + std::to_string(120 + n % 300) + "\r\n";
        }
        text += "NumberOfEntries=" + std::to_string(entries) + "\r\nVersion=2\r\n";
        return text;
    }

    static std::string wplText(long entries) {
        std::string text =
            "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <head>\r\n"
            "    <meta name=\"Generator\" content=\"Microsoft Windows Media Player -- 12.0\"/>\r\n"
            "    <title>Bench</title>\r\n  </head>\r\n  <body>\r\n    <seq>\r\n";
        char guid[64];
        for (long n = 1; n <= entries; ++n) {
            std::snprintf(guid, sizeof guid, "{%08lX-1A2B-4C3D-8E9F-%012lX}", static_cast<unsigned long>(n),
                          (static_cast<unsigned long>(n) * 2654435761UL) & 0xFFFFFFFFFFFFUL);
            text += "      <media src=\"..\\Music\\Artist " + std::to_string(n % 97) + " &amp; Band\\" +
                    std::to_string(n) + " - Title.mp3\" tid=\"" + guid + "\"/>\r\n";
        }
        text += "    </seq>\r\n  </body>\r\n</smil>\r\n";
        return text;
    }

    std::string m_path;
    std::map<std::pair<std::string, long>, std::string> m_playlists;
};

using Reader = bool (*)(const std::string&, carrytune::EntryList&, std::string*);

void readPlaylist(benchmark::State& state, const std::string& kind, Reader reader) {
    const long entries = state.range(0);
    const std::string& path = FixtureFolder::instance().playlist(kind, entries);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    carrytune::EntryList list;
    for (auto _ : state) {
        if (!reader(path, list, nullptr) || list.size() != static_cast<std::size_t>(entries)) {
            state.SkipWithError("the reader did not give every entry");
            break;
        }
        benchmark::DoNotOptimize(list.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_ReadPlsFile(benchmark::State& state) {
    readPlaylist(state, "pls", carrytune::ReadPlsFile);
}
void BM_ReadWplFile(benchmark::State& state) {
    readPlaylist(state, "wpl", carrytune::ReadWplFile);
}

BENCHMARK(BM_ReadPlsFile)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWplFile)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
