#pragma once
// Copying files into a folder: never overwriting, never a partial file under the final name, and never a
// name before the data it names is on the device.
//
// A copy is written under no name (O_TMPFILE) or a temporary one, and gets its final name only once it is
// whole, by the strongest way the folder's file system offers, probed once per device (Publish). Where the
// data is not on the device once it is written (a file system on a block device: only a syncfs takes a
// file's data, and what says where it lies, there), the copy is held, unnamed, and copies held so are named
// together, in the order they were written, once one settle has taken their data to the device; another
// settle then takes their names there. So a stick pulled out at any moment loses copies, never holds a named
// file whose data is missing. The first use of a folder removes the temporary files a killed run left there
// (see temporaryfile.h). A source that changes while it is copied (its size, modification or change time, or
// the file its path names) fails the copy, and no more than its size at the start is read. The data written
// is kept within a bound of what is on the device (writebehind.h): the caller settles each device it copied
// to at the end (writeBehind().settle). See docs/publishing.md.

#include "copy/datacopy.h"
#include "copy/temporaryfile.h"
#include "copy/writebehind.h"
#include "fs/fileid.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace carrytune {

// The text of a NameRefused failure (a SourceChanged one's is in datacopy.h).
inline constexpr const char* nameRefusedReason = "the destination does not allow this name";

class FileCopier {
public:
    // How long a copy is held for its name at most, counted from the first copy held (checked as the next
    // copy begins): what a stick pulled out loses stays within this, as well as within the bound.
    static constexpr std::chrono::milliseconds holdTime{1000};

    explicit FileCopier(const WriteBehind::Limits& limits = {});
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Copies the regular file source (relative paths taken from sourceDir, symbolic links followed) into the
    // folder destDir, a descriptor open for reading, as name (one path component), and gives it its name
    // before it answers. Fails (System) with EEXIST when name is taken, with NameRefused (nameRefusedReason)
    // when the destination's file system does not allow the name (the name is kept: nothing is renamed), with
    // NoSuchFile ("Not a regular file") for a FIFO, socket or device, and ("not a regular file on a storage
    // device") for a file of a pseudo file system (see fs/pseudofs.h), with SourceChanged
    // (sourceChangedReason) as described above, with Stopped when progress or the wait hook asked to stop,
    // and with the system's error (System) otherwise, such as a destination out of space, or a device that
    // failed to take the copy's data or name. On failure nothing of the copy remains under the final name,
    // and its temporary file is removed (should that removal fail too, the next copier's first use of the
    // folder removes it).
    Expected<void> copy(int sourceDir, const std::string& source, int destDir, const std::string& name,
                        const CopyProgress& progress = {});
    // The same, for a caller that knows destDir's device and inode already (of its fstat): a call less per
    // file.
    Expected<void> copy(int sourceDir, const std::string& source, int destDir, FileId destFolder,
                        const std::string& name, const CopyProgress& progress = {});

    // What became of a copy write() held: the token it was given, and the outcome, as copy() answers it.
    using PublishedHook = std::function<void(std::size_t token, const Expected<void>& outcome)>;
    void setPublishedHook(PublishedHook hook) { m_publishedHook = std::move(hook); }

    // How write() left its copy: named, or held for its name (its outcome then goes to the published hook).
    enum class Written { Published, Held };
    // Copies as copy() does, but holds the copy, whole and unnamed, where its data is not on the device yet.
    // Held copies are named, and their outcomes told to the published hook with their tokens, when their
    // batch is published: by publishHeld(), or by a write() when the next copy can't join them (another
    // folder, the bound or holdTime reached, too many held), which may be within the very write() that held
    // the copy. The destDir given must stay open until then (destFolder tells folders apart). Fails as copy()
    // does; the held copies' outcomes never come as write()'s answer.
    Expected<Written> write(int sourceDir, const std::string& source, int destDir, FileId destFolder,
                            const std::string& name, std::size_t token, const CopyProgress& progress = {});
    // True while a held copy waits for name.
    bool holding(const std::string& name) const;
    // Publishes the held copies: a settle of their device takes their data there (the wait hook is told of
    // its waits but can't cut them short: what is held is within the bound), then each gets its name, in the
    // order written, then another settle takes the names there. A failed settle fails every copy it covered,
    // named or not (a named one loses its name again); each outcome goes to the published hook, in order.
    // False when the wait hook stopped the second settle: the copies keep their names, whole, but the names
    // may not be on the device yet.
    bool publishHeld();

    // Clears away what killed runs left in the folder destDir (its device and inode: folder), the first time
    // this copier uses it: a run calls it for each folder it uses, whether it copies there or not, and
    // copy() and write() do before their first copy into a folder.
    void useFolder(int destDir, FileId folder);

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
    // A copy written whole, waiting for its name.
    struct Held {
        std::size_t token = 0;
        std::string name;
        dev_t device = 0;                       // the destination's
        UniqueFd file;                          // the copy, under no name; a named temporary's once named
        std::optional<TemporaryFile> temporary; // a named temporary, locked, until it has its name
        std::uint64_t size = 0;
        struct timespec mtime {}; // the copy's, to know it by where inode numbers don't last
        bool onDevice = false;    // its data is on the device already: it may have its name now
    };

    // Opens and checks the source: a regular file of a file system that stores files.
    Expected<void> openSource(Target& target);
    // Writes the copy whole, under no name or a temporary one.
    Expected<Held> writeHeld(Target& target);
    Expected<Held> writeAnonymous(Target& target);
    Expected<Held> writeNamed(Target& target);
    // Copies the source's data into out, checks that the source did not change, and gives the copy the
    // source's times and permission bits.
    Expected<void> writeCopy(Target& target, int out, WriteBehind::FileWrite& write);
    // True when the file open as fd, on device, lies on a pseudo file system (procfs, sysfs, ...); learnt
    // once per device.
    bool storesNoFiles(int fd, dev_t device);
    // The temporary folder of the target's destination, made when needed; one is kept open at a time.
    Expected<int> temporaryFolder(const Target& target);
    // Closes the temporary folder and removes it when it is empty.
    void closeTemporaryFolder();

    // Publishes the held copies first when the target's copy can't join them; false when a stop ended it.
    bool makeRoomFor(const Target& target);
    // Holds a copy written whole for its name; publishes the batch once it reaches the bound. A System
    // failure when no descriptor of the folder can be had to hold it by: the copy goes unnamed.
    Expected<void> hold(const Target& target, Held held);

    // Gives a copy written whole its name in the folder destDir on device.
    Expected<void> giveName(int destDir, dev_t device, Held& held);
    Expected<void> linkAnonymous(int destDir, const Held& held);
    Expected<void> publishNamed(int destDir, Held& held);
    Expected<void> publishChecked(int destDir, Held& held);
    // Learns once per device whether RENAME_NOREPLACE works, by renaming the new temporary file.
    void probeRename(dev_t device, TemporaryFile& temporary);
    // The failure of a publish that failed with error: nameRefusedReason where the name is to blame.
    Expected<void> publishFailed(int destDir, int error, bool stillThere) const;
    // Takes a held copy's name away again, where it still names that copy.
    void takeNameBack(int destDir, dev_t device, const Held& held);

    std::map<dev_t, Device> m_devices;
    std::unordered_set<FileId, FileIdHash> m_swept; // folders already rid of stale temporary files
    std::map<dev_t, bool> m_pseudoDevices;          // source devices seen, and whether they store no files
    DataCopier m_data;
    std::optional<mode_t> m_umask; // none when it could not be read
    WriteBehind m_writeBehind;

    // The temporary folder open now, and the destination folder it is in.
    UniqueFd m_temporaryFolder;
    UniqueFd m_temporaryParent;
    FileId m_temporaryFolderOf;

    // The copies held for their names, all for one folder, in the order written.
    std::vector<Held> m_held;
    UniqueFd m_heldDir; // the folder they go to, a descriptor of our own
    FileId m_heldFolder;
    std::uint64_t m_heldBytes = 0;
    std::chrono::steady_clock::time_point m_heldSince;
    std::size_t m_mostHeld; // each holds a descriptor: a share of the process's limit
    PublishedHook m_publishedHook;
};

} // namespace carrytune
