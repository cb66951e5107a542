// What checking a destination costs a run: the room check before each copy (one fstatfs and the sums), and
// reading a copy back from the device to verify it, beside writing it there in the first place.
//
// The files are written in a folder of CARRYTUNE_BENCH_DIR (a mounted stick, say; default $TMPDIR or /tmp),
// removed at exit. ReadBack reads a file of the given MiB back from the device (fdatasync, DONTNEED, read,
// hash); WriteAndFlush writes as much and waits for the device (write, fdatasync): the ratio of their times
// is what verifying adds to copying. RoomCheck is the room check's time per file, to set beside a run's time
// per file.

#include "base/contenthash.h"
#include "fs/readback.h"
#include "fs/room.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace carrytune;

namespace {

constexpr std::size_t MiB = 1 << 20;

// A folder of its own under CARRYTUNE_BENCH_DIR, removed at exit. Its name is never destroyed: the exit
// handler, registered before a static string's destructor would be, runs after it.
const std::string& benchFolder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("CARRYTUNE_BENCH_DIR");
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr  ? base
                                          : tmp != nullptr ? tmp
                                                           : "/tmp") +
                              "/carrytune-room-bench.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("room_bench: mkdtemp");
            std::exit(1);
        }
        std::atexit([] { std::filesystem::remove_all(benchFolder()); });
        return new std::string(pattern);
    }();
    return *folder;
}

// Writes size bytes of noise to a file of the folder and waits until the device has them; answers the file
// open for reading and writing.
int writeFile(const std::string& name, std::size_t size) {
    const std::string path = benchFolder() + "/" + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string chunk(MiB, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    for (std::size_t done = 0; fd >= 0 && done < size; done += chunk.size()) {
        if (::write(fd, chunk.data(), std::min(chunk.size(), size - done)) < 0) {
            break;
        }
    }
    if (fd < 0 || ::fdatasync(fd) != 0) {
        std::perror(("room_bench: " + path).c_str());
        std::exit(1);
    }
    return fd;
}

void RoomCheck(benchmark::State& state) {
    const int dir = ::open(benchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        const auto room = roomOf(dir);
        benchmark::DoNotOptimize(room && fitOf(4096, *room) == Fit::Fits);
    }
    ::close(dir);
}
BENCHMARK(RoomCheck);

void WriteAndFlush(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) * MiB;
    for (auto _ : state) {
        ::close(writeFile("written.bin", size));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(WriteAndFlush)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadBack(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) * MiB;
    const int fd = writeFile("readback.bin", size);
    DeviceReadBack readBack;
    for (auto _ : state) {
        const auto digest = readBack.fromDevice(fd);
        if (!digest) {
            state.SkipWithError(digest.error().text.c_str());
            break;
        }
        benchmark::DoNotOptimize(digest->low);
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(ReadBack)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
