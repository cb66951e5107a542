#pragma once
// Copying one file into a folder: never overwriting, never a partial file under the final name.
//
// The copy is written under no name (O_TMPFILE) or a temporary one and gets its final name only once it is
// whole, by the strongest way the folder's file system offers, probed once per device (Publish). The first
// copy into a folder removes the temporary files a killed run left there. A source that changes while it is
// copied fails the copy. The data written is kept within a bound of what is on the device (writebehind.h):
// the caller settles each device it copied to at the end (writeBehind().settle). See docs/publishing.md.

#include "copy/datacopy.h"
#include "copy/writebehind.h"
#include "fs/fileid.h"

#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_set>
#include <utility>

namespace carrytune {

class TemporaryFile;

// The text of a NameRefused failure (a SourceChanged one's is in datacopy.h).
inline constexpr const char* nameRefusedReason = "the destination does not allow this name";

class FileCopier {
public:
    explicit FileCopier(const WriteBehind::Limits& limits = {});
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Copies the regular file source (relative paths taken from sourceDir, symbolic links followed) into the
    // folder destDir, a descriptor open for reading, as name (one path component). Fails (System) with EEXIST
    // when name is taken, with NameRefused (nameRefusedReason) when the destination's file system does not
    // allow the name (the name is kept: nothing is renamed), with NoSuchFile ("Not a regular file") for a
    // FIFO, socket or device, with SourceChanged (sourceChangedReason) as described above, with Stopped when
    // progress or the wait hook asked to stop, and with the system's error (System) otherwise, such as a
    // destination out of space. On failure nothing of the copy remains under the final name, and its
    // temporary file is removed (should that removal fail too, the next copier's first copy into the folder
    // removes it).
    Expected<void> copy(int sourceDir, const std::string& source, int destDir, const std::string& name,
                        const CopyProgress& progress = {});
    // The same, for a caller that knows destDir's device and inode already (of its fstat): a call less per
    // file.
    Expected<void> copy(int sourceDir, const std::string& source, int destDir, FileId destFolder,
                        const std::string& name, const CopyProgress& progress = {});

    // How copies into a folder's file system are published, as learnt by probing.
    enum class Publish {
        AnonymousTemporary, // O_TMPFILE, then linkat (ext4, tmpfs, btrfs, xfs)
        NamedTemporary,     // a temporary file, then renameat2(RENAME_NOREPLACE) (vfat)
        CheckedRename,      // a temporary file, then a plain rename once the name is found free (exfat-fuse)
    };
    // The way this copier publishes into the file system that holds destDir, as probed so far.
    Publish publishMethod(int destDir) const;

    // What this copier has written and not yet waited for, per device.
    WriteBehind& writeBehind() { return m_writeBehind; }

private:
    struct Device {
        Publish publish = Publish::AnonymousTemporary;
        bool renameProbed = false; // RENAME_NOREPLACE is known to work
    };
    struct Target;

    // Copies the source's data into out, checks that the source did not change, and gives the copy the
    // source's times and permission bits.
    Expected<void> writeCopy(Target& target, int out, WriteBehind::FileWrite& write);

    Expected<void> copyAnonymous(Target& target);
    // Gives the anonymous file open as fd its name.
    Expected<void> linkAnonymous(Target& target, int fd);
    Expected<void> copyNamed(Target& target);
    Expected<void> publishNamed(Target& target, TemporaryFile& temporary);
    Expected<void> publishChecked(Target& target, TemporaryFile& temporary);
    // Learns once per device whether RENAME_NOREPLACE works, by renaming the new temporary file.
    void probeRename(Target& target, TemporaryFile& temporary);
    // The failure of a publish that failed with error: nameRefusedReason where the name is to blame.
    Expected<void> publishFailed(Target& target, int error, bool stillThere) const;

    std::map<dev_t, Device> m_devices;
    std::unordered_set<FileId, FileIdHash> m_swept; // folders already rid of stale temporary files
    DataCopier m_data;
    std::optional<mode_t> m_umask; // none when it could not be read
    WriteBehind m_writeBehind;
};

} // namespace carrytune
