#pragma once
// The named temporary files a copy is written to before it gets its name, each locked (flock) from its
// creation until it is published or removed, and the sweep that removes those a killed run left behind.
// They live in a folder of ours in the destination (temporaryFolderName), so that nothing a user or a
// playlist puts in the destination is ever taken for one: the sweep looks in that folder only, and removes
// only what carries our name and can be locked at once, so never the live one of another run. See
// docs/publishing.md.

#include "base/failure.h"
#include "fs/unique_fd.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace carrytune {

// The folder in a destination that holds our temporary files while copies are under way.
inline constexpr const char* temporaryFolderName = ".carrytune-partial";

// A fresh temporary name: ".carrytune-" + 16 random hex digits + ".part".
std::string newTemporaryName();
// True for a name that one of our temporary files carries.
bool isTemporaryName(std::string_view name);

// The temporary folder of the destination folder destDir, made when missing, open for reading; a System
// failure when it can't be made or opened (ENOTDIR, ELOOP: something else of that name is there).
Expected<UniqueFd> openTemporaryFolder(int destDir);
// Removes the temporary folder of destDir when it is empty; best effort.
void removeTemporaryFolder(int destDir);

// Removes the temporary files in the temporary folder of destDir (a descriptor open for reading) that no
// live process holds, then the folder itself when that leaves it empty; answers how many files it removed.
// Best effort: what can't be read or removed is left as it is. Nothing outside that folder is looked at.
std::size_t removeStaleTemporaries(int destDir);

class TemporaryFile {
public:
    // A new temporary file in dir (a temporary folder) with permission bits mode (the umask applies), open
    // for writing and locked; a System failure when it can't be made (EEXIST when every name tried was
    // taken).
    static Expected<TemporaryFile> create(int dir, mode_t mode);

    TemporaryFile(TemporaryFile&&) = default;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it was published.
    ~TemporaryFile();

    // The descriptor to write the copy to; -1 after closeWriter().
    int fd() const { return m_writer.get(); }
    const std::string& name() const { return m_name; }
    // Records that the file now carries name (renamed by its owner).
    void renamed(std::string name) { m_name = std::move(name); }

    // Closes the write descriptor; a System failure with close()'s errno (a FUSE file system reports late
    // write errors here). The file stays locked.
    Expected<void> closeWriter() { return m_writer.close(); }
    // True while the folder still holds this very file under name().
    bool stillThere() const;
    // The folder it is in.
    int folder() const { return m_dir; }
    // Removes the file from its folder (if it is still ours) and unlocks it; a System failure when the
    // removal fails (the file is unlocked all the same, and a later sweep removes it).
    Expected<void> remove();
    // The file was given its final name: forget the temporary one. Answers the file's locked descriptor,
    // which the caller may keep to know the file by (closing it unlocks).
    UniqueFd published();

private:
    // False once published or removed, and for a file moved from.
    bool valid() const { return m_lock.valid(); }

    TemporaryFile(int dir, std::string name, UniqueFd writer, UniqueFd lock)
        : m_dir(dir), m_name(std::move(name)), m_writer(std::move(writer)), m_lock(std::move(lock)) {}

    int m_dir = -1;
    std::string m_name;
    UniqueFd m_writer;
    UniqueFd m_lock; // a second descriptor of the same open file: the lock outlives closeWriter()
};

} // namespace carrytune
