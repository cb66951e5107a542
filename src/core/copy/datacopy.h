#pragma once
// Moving a file's data from one descriptor to another, in the kernel where it can: FICLONE, then
// copy_file_range, then a read/write loop through one reused buffer. Which of them work is learnt per pair
// of source and destination devices. Between chunks the write-behind is told what was written (it may wait
// for the device there), then the progress callback.
//
// Failures: Stopped when the progress callback or the write-behind's wait hook asked to stop, SourceChanged
// when the source ended short of its size, System with the errno otherwise. What was written stays in out:
// removing it is the caller's.

#include "base/failure.h"
#include "copy/writebehind.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>
#include <utility>

namespace carrytune {

// Told the bytes copied so far of the file's size, between chunks; answers false to stop the copy.
using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The text of a SourceChanged failure.
inline constexpr const char* sourceChangedReason = "the source file changed while it was copied";

// A source that changed while it was copied.
inline Failure sourceChanged() {
    return Failure::of(Failure::Kind::SourceChanged, sourceChangedReason);
}

// True for errors meaning "this way of copying isn't available here", after which the next way is tried.
bool isUnsupported(int error);

class DataCopier {
public:
    // The size of the read/write buffer, used where the kernel can't copy by itself.
    static constexpr std::size_t bufferSize = 1 << 20;

    // Copies size bytes (the source's size as seen when it was opened) from in's offset to out's, reporting
    // each chunk to write and then to progress; nothing past size is read. A source of size 0 that gives a
    // byte all the same is a changed source. devices: in's and out's, for the record of what works.
    Expected<void> copy(int in, int out, std::uint64_t size, std::pair<dev_t, dev_t> devices,
                        WriteBehind::FileWrite& write, const CopyProgress& progress = {});

private:
    struct Methods {
        bool clone = true;         // FICLONE may work
        bool copyFileRange = true; // copy_file_range may work
    };
    struct Job;

    // True when out now shares in's data.
    bool clone(Job& job, Methods& methods);
    // True when the data is all copied; false when the buffer is to go on from job.done.
    Expected<bool> copyRanges(Job& job, Methods& methods);
    Expected<void> copyBuffered(Job& job);
    // Tells the write-behind and the progress callback of count bytes just copied.
    Expected<void> chunkDone(Job& job, std::uint64_t count);

    std::map<std::pair<dev_t, dev_t>, Methods> m_methods;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace carrytune
