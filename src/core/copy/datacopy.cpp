#include "copy/datacopy.h"

#include "fs/syscalls.h"

#include <algorithm>
#include <cerrno>

namespace carrytune {

// One file's data under way.
struct DataCopier::Job {
    int in;
    int out;
    std::uint64_t size;
    std::uint64_t done = 0;
    WriteBehind::FileWrite& write;
    const CopyProgress& progress;

    // The size seen at open is copied, and never more: no call is made just to meet the end.
    bool finished() const { return size > 0 && done >= size; }
    // What the next chunk may ask for: never past the size.
    std::size_t nextChunk() const {
        return static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, size - done));
    }
    // At the source's end: short of its size means it shrank meanwhile.
    Expected<void> atEnd() const { return done < size ? fail(sourceChanged()) : Expected<void>{}; }
};

namespace {

// A file whose size said 0 may yet give bytes (a pseudo-file that streams, a FUSE file that reports no
// size): one byte read shows it, and such a file is a changed source.
Expected<void> checkEmpty(int in) {
    char byte = 0;
    const ssize_t got = sys::read(in, &byte, 1);
    if (got < 0) {
        return fail(Failure::system(errno));
    }
    return got > 0 ? fail(sourceChanged()) : Expected<void>{};
}

} // namespace

bool isUnsupported(int error) {
    return error == EXDEV || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS || error == ENOTTY ||
           error == EPERM || error == EBADF;
}

Expected<void> DataCopier::copy(int in, int out, std::uint64_t size, std::pair<dev_t, dev_t> devices,
                                WriteBehind::FileWrite& write, const CopyProgress& progress) {
    if (size == 0) {
        return checkEmpty(in);
    }
    Methods& methods = m_methods[devices];
    Job job{in, out, size, 0, write, progress};
    if (methods.clone && clone(job, methods)) {
        return {};
    }
    if (methods.copyFileRange) {
        const auto finished = copyRanges(job, methods);
        if (!finished) {
            return fail(finished.error());
        }
        if (*finished) {
            return {};
        }
    }
    return copyBuffered(job);
}

bool DataCopier::clone(Job& job, Methods& methods) {
    if (sys::clone(job.out, job.in) == 0) {
        if (job.progress) {
            job.progress(job.size, job.size);
        }
        return true;
    }
    if (isUnsupported(errno)) {
        methods.clone = false;
    } // any other error: copy_file_range and the buffer will meet it again and report it
    return false;
}

Expected<bool> DataCopier::copyRanges(Job& job, Methods& methods) {
    for (;;) {
        const ssize_t copied = sys::copyFileRange(job.in, job.out, job.nextChunk());
        if (copied < 0) {
            // Once part is written, copy_file_range evidently works here: the error is this copy's.
            if (job.done == 0 && isUnsupported(errno)) {
                methods.copyFileRange = false;
                return false;
            }
            return fail(Failure::system(errno));
        }
        if (copied == 0) {
            if (job.done == 0) {
                return false; // some file systems answer 0 instead of an error: copy by hand
            }
            if (auto ended = job.atEnd(); !ended) {
                return fail(ended.error());
            }
            return true;
        }
        if (auto told = chunkDone(job, static_cast<std::uint64_t>(copied)); !told) {
            return fail(told.error());
        }
        if (job.finished()) {
            return true;
        }
    }
}

Expected<void> DataCopier::copyBuffered(Job& job) {
    if (!m_buffer) {
        m_buffer = std::make_unique<char[]>(bufferSize);
    }
    for (;;) {
        const ssize_t got = sys::read(job.in, m_buffer.get(), job.nextChunk());
        if (got < 0) {
            return fail(Failure::system(errno));
        }
        if (got == 0) {
            return job.atEnd();
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put =
                sys::write(job.out, m_buffer.get() + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                return fail(Failure::system(errno));
            }
            written += put;
        }
        if (auto told = chunkDone(job, static_cast<std::uint64_t>(got)); !told) {
            return told;
        }
        if (job.finished()) {
            return {};
        }
    }
}

Expected<void> DataCopier::chunkDone(Job& job, std::uint64_t count) {
    job.done += count;
    if (auto waited = job.write.written(count); !waited) {
        return waited;
    }
    if (job.progress && !job.progress(job.done, std::max(job.done, job.size))) {
        return fail(Failure::stopped());
    }
    return {};
}

} // namespace carrytune
