#pragma once
// Copying one file into a folder: atomic, never overwriting.
//
// The copy is written to a temporary file in the destination folder and then given its name by an operation
// that fails when the name exists, so no partial file ever stands under the final name and nothing there is
// overwritten. Where the folder's file system allows it the temporary file is anonymous (O_TMPFILE, published
// with linkat), so a killed run leaves nothing behind; where it refuses that (FAT, exFAT over FUSE) a named
// temporary file is published with renameat2(RENAME_NOREPLACE); where even that is refused, the final name is
// created with O_EXCL and removed again on failure. Each folder's file system is probed once per copier.
//
// Data moves in the kernel where it can: FICLONE, then copy_file_range, then a read/write loop through one
// reused buffer. The copy keeps the source's modification time and permission bits where the destination can
// hold them. Nothing is flushed here: the caller flushes the file system once at the end.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace carrytune {

struct CopyResult {
    enum class Status { Copied, Failed, Interrupted };
    Status status = Status::Copied;
    int error = 0;      // errno of the failure; 0 unless Failed
    std::string reason; // the system's text for error ("No space left on device")
};

// Told the bytes copied so far of the file's size, between chunks; answers false to stop the copy.
using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class FileCopier {
public:
    FileCopier();
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Copies the regular file source (relative paths taken from sourceDir, symbolic links followed) into the
    // folder destDir, a descriptor open for reading, as name (one path component). Fails with EEXIST when
    // name is taken, with the system's error when the destination refuses the name or runs out of space, and
    // with "Not a regular file" for a FIFO, socket or device. On failure or interruption nothing of the copy
    // remains.
    CopyResult copy(int sourceDir, const std::string& source, int destDir, const std::string& name,
                    const CopyProgress& progress = {});
    // The same, for a caller that knows the device of destDir already (st_dev of its fstat).
    CopyResult copy(int sourceDir, const std::string& source, int destDir, dev_t destDevice,
                    const std::string& name, const CopyProgress& progress = {});

    // How copies into a folder's file system are published, as learnt by probing.
    enum class Publish { AnonymousTemporary, NamedTemporary, ExclusiveCreate };
    // The way this copier publishes into the file system that holds destDir, as probed so far.
    Publish publishMethod(int destDir) const;

    // The size of the read/write buffer, used where the kernel can't copy by itself.
    static constexpr std::size_t bufferSize = 1 << 20;

private:
    struct Methods {
        bool clone = true;         // FICLONE may work
        bool copyFileRange = true; // copy_file_range may work
    };
    struct Target;

    // Copies the source's data into out and gives it the source's times and permission bits.
    CopyResult writeCopy(Target& target, int out);
    CopyResult copyData(int in, int out, std::uint64_t size, std::pair<dev_t, dev_t> devices,
                        const CopyProgress& progress);
    CopyResult bufferedCopy(int in, int out, std::uint64_t done, std::uint64_t size,
                            const CopyProgress& progress);
    void keepAttributes(int out, const struct stat& source) const;

    CopyResult copyAnonymous(Target& target);
    CopyResult copyNamed(Target& target);
    CopyResult copyExclusive(Target& target);

    std::map<dev_t, Publish> m_publish;
    std::map<dev_t, bool> m_renameProbed;
    std::map<std::pair<dev_t, dev_t>, Methods> m_methods;
    std::unique_ptr<char[]> m_buffer;
    mode_t m_umask = 022;
};

} // namespace carrytune
