// Reading playlists of every kind with 10^4, 10^5 and 10^6 entries, to show each reader is one linear pass,
// and two shapes that once made reading quadratic: a PLS file of many sections and a WPL value of many "&".
// Each kind is also read with its details (titles and durations, ...WithDetails), and written, as a run
// writes the playlist into the destination (BM_Write...: entries with titles and durations to the text), and
// the whole step a run with --write-playlist takes after its copies (BM_WritePlaylistIntoFolder: the text
// from the list and the names in the destination, then the file written, settled and renamed over the one
// before), to set beside a run of as many files.
// Then the code pages: a playlist read as the run reads it (readPlaylist, which finds the text's code page)
// beside the reader alone, and playlists in CP1251 beside their UTF-8 twins.
//
// Each playlist is written once per size into a temporary folder (removed at exit) and read again on every
// iteration through its reader (readPlaylistFile with its kind's parser); items per second are
// entries per second (sections or "&" for the two shapes), so equal rates across the sizes mean the time
// grows linearly with the list.

#include "playlist/entrylist.h"
#include "playlist/m3ureader.h"
#include "playlist/m3uwriter.h"
#include "playlist/playlistfile.h"
#include "playlist/plsreader.h"
#include "playlist/plswriter.h"
#include "playlist/wplreader.h"
#include "playlist/wplwriter.h"
#include "playlist/xspfreader.h"
#include "playlist/xspfwriter.h"
#include "run/playlistwriting.h"
#include "text/codepage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The path of an entry, as a music library names its files.
std::string entryPath(long n) {
    return "/home/user/Music/Artist " + std::to_string(n % 97) + "/Album " + std::to_string(n % 13) + "/" +
           std::to_string(n) + " - Title.mp3";
}

std::string plsText(long entries) {
    std::string text = "[playlist]\r\n";
    for (long n = 1; n <= entries; ++n) {
        const std::string number = std::to_string(n);
        text += "File" + number + "=" + entryPath(n) + "\r\n";
        text += "Title" + number + "=Artist - Title " + number + "\r\n";
        text += "Length" + number + "=" + std::to_string(120 + n % 300) + "\r\n";
    }
    return text + "NumberOfEntries=" + std::to_string(entries) + "\r\nVersion=2\r\n";
}

// One [playlist] section of one entry, then `sections` more sections of one key each.
std::string plsSectionsText(long sections) {
    std::string text = "[playlist]\r\nFile1=" + entryPath(1) + "\r\n";
    for (long n = 1; n <= sections; ++n) {
        text += "[section " + std::to_string(n) + "]\r\nFile1=" + entryPath(n) + "\r\n";
    }
    return text;
}

std::string wplText(long entries) {
    std::string text = "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <head>\r\n"
                       "    <meta name=\"Generator\" content=\"Microsoft Windows Media Player -- 12.0\"/>\r\n"
                       "    <title>Bench</title>\r\n  </head>\r\n  <body>\r\n    <seq>\r\n";
    char guid[64];
    for (long n = 1; n <= entries; ++n) {
        std::snprintf(guid, sizeof guid, "{%08lX-1A2B-4C3D-8E9F-%012lX}", static_cast<unsigned long>(n),
                      (static_cast<unsigned long>(n) * 2654435761UL) & 0xFFFFFFFFFFFFUL);
        text += "      <media src=\"..\\Music\\Artist " + std::to_string(n % 97) + " &amp; Band\\" +
                std::to_string(n) + " - Title.mp3\" tid=\"" + guid + "\"/>\r\n";
    }
    return text + "    </seq>\r\n  </body>\r\n</smil>\r\n";
}

// One media element whose src is `count` bare "&": not well-formed, so it is scanned and its value decoded.
std::string wplAmpersandsText(long count) {
    return "<?wpl version=\"1.0\"?>\r\n<smil><body><seq>\r\n<media src=\"" +
           std::string(static_cast<std::size_t>(count), '&') + "\"/>\r\n</seq></body></smil>\r\n";
}

std::string m3uText(long entries) {
    std::string text = "#EXTM3U\r\n";
    for (long n = 1; n <= entries; ++n) {
        text += "#EXTINF:" + std::to_string(120 + n % 300) + ",Artist - Title " + std::to_string(n) + "\r\n" +
                entryPath(n) + "\r\n";
    }
    return text;
}

std::string xspfText(long entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n  <trackList>\n";
    for (long n = 1; n <= entries; ++n) {
        text += "    <track>\n      <location>file://" + entryPath(n) + "</location>\n      <title>Title " +
                std::to_string(n) + "</title>\n      <duration>" + std::to_string(120'000 + n % 300) +
                "</duration>\n    </track>\n";
    }
    return text + "  </trackList>\n</playlist>\n";
}

// The path of an entry in a Russian music library.
std::string cyrillicPath(long n) {
    return "D:\\Музыка\\Исполнитель " + std::to_string(n % 97) + "\\Альбом " + std::to_string(n % 13) + "\\" +
           std::to_string(n) + " - Песня.mp3";
}

std::string m3uCyrillicText(long entries) {
    std::string text = "#EXTM3U\r\n";
    for (long n = 1; n <= entries; ++n) {
        text += "#EXTINF:" + std::to_string(120 + n % 300) + ",Исполнитель - Песня " + std::to_string(n) +
                "\r\n" + cyrillicPath(n) + "\r\n";
    }
    return text;
}

std::string plsCyrillicText(long entries) {
    std::string text = "[playlist]\r\n";
    for (long n = 1; n <= entries; ++n) {
        const std::string number = std::to_string(n);
        text += "File" + number + "=" + cyrillicPath(n) + "\r\nTitle" + number + "=Исполнитель - Песня " +
                number + "\r\nLength" + number + "=" + std::to_string(120 + n % 300) + "\r\n";
    }
    return text + "NumberOfEntries=" + std::to_string(entries) + "\r\nVersion=2\r\n";
}

std::string wplCyrillicText(long entries) {
    std::string text = "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <head>\r\n    <title>Русский рок</title>\r\n"
                       "  </head>\r\n  <body>\r\n    <seq>\r\n";
    for (long n = 1; n <= entries; ++n) {
        text += "      <media src=\"" + cyrillicPath(n) + "\"/>\r\n";
    }
    return text + "    </seq>\r\n  </body>\r\n</smil>\r\n";
}

// The same texts written in CP1251, as Russian Windows wrote them.
std::string inCp1251(const std::string& text) {
    const auto codePage = carrytune::CodePage::open("CP1251");
    auto bytes = codePage ? codePage->fromUtf8(text) : std::nullopt;
    if (!bytes) {
        std::fprintf(stderr, "cannot write the text in CP1251\n");
        std::exit(1);
    }
    return std::move(*bytes);
}
std::string m3uCp1251Text(long entries) {
    return inCp1251(m3uCyrillicText(entries));
}
std::string plsCp1251Text(long entries) {
    return inCp1251(plsCyrillicText(entries));
}
std::string wplCp1251Text(long entries) {
    return inCp1251(wplCyrillicText(entries));
}

using MakeText = std::string (*)(long);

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

    // The path of the playlist named name (its extension chooses nothing here) made by make(size), written on
    // first request.
    const std::string& playlist(const std::string& name, MakeText make, long size) {
        const auto key = std::make_pair(name, size);
        auto found = m_playlists.find(key);
        if (found == m_playlists.end()) {
            const std::string path = m_path + "/" + std::to_string(size) + "-" + name;
            write(path, make(size));
            found = m_playlists.emplace(key, path).first;
        }
        return found->second;
    }
    const std::string& path() const { return m_path; }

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

    std::string m_path;
    std::map<std::pair<std::string, long>, std::string> m_playlists;
};

using Reader = carrytune::ParseText;

// Reads the playlist of state.range(0) items made by make, which must give `entries` entries (all of the
// items when entries is 0).
void readPlaylist(benchmark::State& state, const std::string& name, MakeText make, Reader reader,
                  long entries = 0) {
    const long items = state.range(0);
    const std::string& path = FixtureFolder::instance().playlist(name, make, items);
    const auto expected = static_cast<std::size_t>(entries == 0 ? items : entries);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const auto list = carrytune::readPlaylistFile(path, reader);
        if (!list || list->size() != expected) {
            state.SkipWithError("the reader did not give every entry");
            break;
        }
        benchmark::DoNotOptimize(*list);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// Reads the playlist of state.range(0) entries made by make as the run does (readPlaylist, its code page
// found from its text), which must find the code page expected ("" for none).
void readAsTheRunDoes(benchmark::State& state, const std::string& name, MakeText make,
                      const std::string& codePage) {
    const long items = state.range(0);
    const std::string& path = FixtureFolder::instance().playlist(name, make, items);
    const carrytune::PlaylistKind* kind = carrytune::playlistKindOf(path);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("cannot open the playlist");
            break;
        }
        const auto playlist = carrytune::readPlaylist(fd, st, *kind);
        ::close(fd);
        if (!playlist || playlist->entries.size() != static_cast<std::size_t>(items) ||
            playlist->codePage != codePage) {
            state.SkipWithError("the reading did not give every entry, or found another code page");
            break;
        }
        benchmark::DoNotOptimize(*playlist);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_ReadPlsFile(benchmark::State& state) {
    readPlaylist(state, "list.pls", plsText, carrytune::parsePlsText);
}
void BM_ReadWplFile(benchmark::State& state) {
    readPlaylist(state, "list.wpl", wplText, carrytune::parseWplText);
}
void BM_ReadM3uFile(benchmark::State& state) {
    readPlaylist(state, "list.m3u", m3uText, carrytune::parseM3uText);
}
void BM_ReadM3u8File(benchmark::State& state) {
    readPlaylist(state, "list.m3u8", m3uText, carrytune::parseM3uText);
}
void BM_ReadXspfFile(benchmark::State& state) {
    readPlaylist(state, "list.xspf", xspfText, carrytune::parseXspfText);
}
// Items are sections.
void BM_ReadPlsFileSections(benchmark::State& state) {
    readPlaylist(state, "sections.pls", plsSectionsText, carrytune::parsePlsText, 1);
}
// Items are "&".
void BM_ReadWplFileAmpersands(benchmark::State& state) {
    readPlaylist(state, "ampersands.wpl", wplAmpersandsText, carrytune::parseWplText, 1);
}

void BM_ReadPlsFileWithDetails(benchmark::State& state) {
    readPlaylist(state, "list.pls", plsText, carrytune::parsePlsTextWithDetails);
}
void BM_ReadWplFileWithDetails(benchmark::State& state) {
    readPlaylist(state, "list.wpl", wplText, carrytune::parseWplTextWithDetails);
}
void BM_ReadM3uFileWithDetails(benchmark::State& state) {
    readPlaylist(state, "list.m3u", m3uText, carrytune::parseM3uTextWithDetails);
}
void BM_ReadXspfFileWithDetails(benchmark::State& state) {
    readPlaylist(state, "list.xspf", xspfText, carrytune::parseXspfTextWithDetails);
}

// Writes a playlist of state.range(0) entries, each a file's name in the destination with a title and a
// duration, as a run does; items are entries.
void writePlaylist(benchmark::State& state, carrytune::WriteText write) {
    const long items = state.range(0);
    carrytune::EntryList tracks;
    for (long n = 1; n <= items; ++n) {
        tracks.push_back(std::to_string(n) + " - Title.mp3");
        tracks.setTitleOfLast("Artist - Title " + std::to_string(n));
        tracks.setDurationOfLast(static_cast<std::uint64_t>(120'000 + n % 300));
    }
    for (auto _ : state) {
        const auto written = write(tracks, "Bench");
        benchmark::DoNotOptimize(written.text.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_WritePls(benchmark::State& state) {
    writePlaylist(state, carrytune::writePlsText);
}
void BM_WriteWpl(benchmark::State& state) {
    writePlaylist(state, carrytune::writeWplText);
}
void BM_WriteM3u8(benchmark::State& state) {
    writePlaylist(state, carrytune::writeM3uText);
}
void BM_WriteXspf(benchmark::State& state) {
    writePlaylist(state, carrytune::writeXspfText);
}

// The step after a run's copies with --write-playlist: state.range(0) entries with titles and durations, each
// with its name in the destination, written as M3U8 into a folder and renamed over the playlist of the
// iteration before, as a second run replaces the playlist it wrote; items are entries.
void BM_WritePlaylistIntoFolder(benchmark::State& state) {
    const long items = state.range(0);
    carrytune::EntryList list;
    std::vector<std::string> names;
    for (long n = 1; n <= items; ++n) {
        list.push_back(entryPath(n));
        list.setTitleOfLast("Artist - Title " + std::to_string(n));
        list.setDurationOfLast(static_cast<std::uint64_t>(120'000 + n % 300));
        names.push_back(std::to_string(n) + " - Title.mp3");
    }
    const std::string folder = FixtureFolder::instance().path() + "/written-" + std::to_string(items);
    std::filesystem::create_directory(folder);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const carrytune::PlaylistKind& kind = *carrytune::playlistKindOf(".m3u8");
    for (auto _ : state) {
        const auto written = carrytune::writtenPlaylistText(list, names, kind, "Bench");
        if (!carrytune::publishPlaylist(dir, "Bench.m3u8", written.text)) {
            state.SkipWithError("the playlist could not be written");
            break;
        }
    }
    ::close(dir);
    state.SetItemsProcessed(state.iterations() * items);
}

// The reading the run does on the UTF-8 playlists above: beside BM_ReadM3uFile and the others, what telling
// the text is UTF-8 costs.
void BM_ReadPlaylistPls(benchmark::State& state) {
    readAsTheRunDoes(state, "list.pls", plsText, "");
}
void BM_ReadPlaylistM3u(benchmark::State& state) {
    readAsTheRunDoes(state, "list.m3u", m3uText, "");
}
void BM_ReadPlaylistWpl(benchmark::State& state) {
    readAsTheRunDoes(state, "list.wpl", wplText, "");
}
// Playlists in CP1251 and their UTF-8 twins (Cyrillic names, so the UTF-8 check reads every character).
void BM_ReadM3uUtf8Twin(benchmark::State& state) {
    readAsTheRunDoes(state, "cyrillic.m3u", m3uCyrillicText, "");
}
void BM_ReadM3uCp1251(benchmark::State& state) {
    readAsTheRunDoes(state, "cp1251.m3u", m3uCp1251Text, "WINDOWS-1251");
}
void BM_ReadPlsUtf8Twin(benchmark::State& state) {
    readAsTheRunDoes(state, "cyrillic.pls", plsCyrillicText, "");
}
void BM_ReadPlsCp1251(benchmark::State& state) {
    readAsTheRunDoes(state, "cp1251.pls", plsCp1251Text, "WINDOWS-1251");
}
void BM_ReadWplUtf8Twin(benchmark::State& state) {
    readAsTheRunDoes(state, "cyrillic.wpl", wplCyrillicText, "");
}
void BM_ReadWplCp1251(benchmark::State& state) {
    readAsTheRunDoes(state, "cp1251.wpl", wplCp1251Text, "WINDOWS-1251");
}

void upToAMillion(benchmark::internal::Benchmark* bench) {
    bench->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
}
void upToAHundredThousand(benchmark::internal::Benchmark* bench) {
    bench->RangeMultiplier(10)->Range(10'000, 100'000)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
}

BENCHMARK(BM_ReadPlsFile)->Apply(upToAMillion);
BENCHMARK(BM_ReadWplFile)->Apply(upToAMillion);
BENCHMARK(BM_ReadM3uFile)->Apply(upToAMillion);
BENCHMARK(BM_ReadM3u8File)->Apply(upToAMillion);
BENCHMARK(BM_ReadXspfFile)->Apply(upToAMillion);
BENCHMARK(BM_ReadPlsFileSections)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadWplFileAmpersands)->Apply(upToAMillion);
BENCHMARK(BM_ReadPlsFileWithDetails)->Apply(upToAMillion);
BENCHMARK(BM_ReadWplFileWithDetails)->Apply(upToAMillion);
BENCHMARK(BM_ReadM3uFileWithDetails)->Apply(upToAMillion);
BENCHMARK(BM_ReadXspfFileWithDetails)->Apply(upToAMillion);
BENCHMARK(BM_WritePls)->Apply(upToAMillion);
BENCHMARK(BM_WriteWpl)->Apply(upToAMillion);
BENCHMARK(BM_WriteM3u8)->Apply(upToAMillion);
BENCHMARK(BM_WriteXspf)->Apply(upToAMillion);
BENCHMARK(BM_WritePlaylistIntoFolder)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadPlaylistPls)->Apply(upToAMillion);
BENCHMARK(BM_ReadPlaylistM3u)->Apply(upToAMillion);
BENCHMARK(BM_ReadPlaylistWpl)->Apply(upToAMillion);
BENCHMARK(BM_ReadM3uUtf8Twin)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadM3uCp1251)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadPlsUtf8Twin)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadPlsCp1251)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadWplUtf8Twin)->Apply(upToAHundredThousand);
BENCHMARK(BM_ReadWplCp1251)->Apply(upToAHundredThousand);

} // namespace

// Freed memory stays in the process, so that after the warm-up every size measures the reader rather than the
// first touch of fresh pages, which costs some 15 µs a page on the virtual machines this runs on (over 0.7 s
// for 100 MiB) and would hide whether the reading itself is linear. bench/run.sh measures a cold run too.
int main(int argc, char** argv) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
