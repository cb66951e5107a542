#pragma once
// File systems mounted by a test: a small tmpfs, an exFAT image through FUSE, a slow stick, a fake-capacity
// stick. Each unmounts itself at the end. Where this machine refuses to mount, available() is false and why()
// says what was refused: the test then skips with that message.

#include "tempdir.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>

namespace carrytune::test {

class TestMount {
public:
    // A tmpfs of sizeBytes at a new folder.
    static TestMount tmpfs(std::size_t sizeBytes);
    // An exFAT file system of sizeBytes in an image file, on a loop device, mounted with mount.exfat-fuse.
    static TestMount exfat(std::size_t sizeBytes);
    // An ext4 file system of sizeBytes in an image file, on a loop device, mounted with options (mount(8)'s
    // -o, such as "commit=1"): a device to wait for, wherever the temporary folder is. image() is the file.
    static TestMount ext4(std::size_t sizeBytes, const std::string& options = {});
    // A slow USB stick: an ext4 file system of sizeBytes in an image on a FUSE folder that paces its writes
    // to bytesPerSecond (bench/slowstick/throttlefs.py, python3-fusepy), on a loop device, so that writing
    // back to it takes as long as on a real stick. Unmounting waits until what is written has reached it.
    static TestMount slowStick(std::uint64_t bytesPerSecond, std::size_t sizeBytes);
    // A FUSE file system (tests/support/sleepystatfs.py, python3-fusepy) whose statfs does not answer for
    // seconds, as a stale network share or a hung FUSE helper; statfsLog() names the file where each call
    // writes "asked" when it starts and "answered" when it ends. Unmounting ends the helper first, so that a
    // call still waiting fails at once.
    static TestMount sleepyStatfs(int seconds);
    std::string statfsLog() const { return m_base + "/statfs.log"; }

    // What a fake stick has on it: a file system, or nothing (path() is then the FUSE folder holding the
    // image file "stick.img", to be read and written as it is).
    enum class StickFormat { Ext4, Exfat, None };
    // What a fake stick does past the bytes it keeps: loses writes and reads zeros, or wraps to the start.
    enum class PastKept { Zeros, Wrap };
    // A fake-capacity stick: an image of sizeBytes on a FUSE folder that keeps only its first keptBytes
    // (bench/fakestick/fakestickfs.py), on a loop device with direct I/O, so that the file system's reads
    // reach the fake. The file system is made before the loss starts, with its tables at the start (ext4's
    // packed_meta_blocks): files' names and sizes look right, the data past keptBytes is gone.
    static TestMount fakeStick(std::size_t keptBytes, std::size_t sizeBytes,
                               StickFormat format = StickFormat::Ext4, PastKept past = PastKept::Zeros);

    TestMount(TestMount&& other) noexcept;
    TestMount& operator=(TestMount&&) = delete;
    ~TestMount();

    // Mounts a kernel file system (tmpfs, a stick's ext4) again read-only, as a stick with its write-protect
    // switch on; false when refused.
    bool remountReadOnly();
    // An exFAT mount unmounted and mounted again, so that what is listed is read from the image: exfat-fuse
    // lists a folder it has written to from its memory, newest first, not in the order on the image. False
    // with why() set when the mount fails.
    bool remountExfat();

    bool available() const { return m_mounted; }
    const std::string& why() const { return m_why; }
    const std::string& path() const { return m_mountPoint; }
    const std::string& image() const { return m_image; }

private:
    TestMount() = default;
    void unmount();
    // Makes an image file of sizeBytes, formats it with the command format + " 'image'" (what it is called in
    // why() on failure: name), and attaches it, as the path attach, to a free loop device. False with why()
    // set when a step fails. losetupOptions go to losetup ("--direct-io=on").
    bool makeLoopImage(const std::string& image, std::size_t sizeBytes, const std::string& format,
                       const std::string& name, const std::string& attach,
                       const std::string& losetupOptions = {});
    // Starts /usr/bin/python3 script backing folder arguments in the background and waits until folder is
    // mounted: the FUSE folder of a slow or fake stick. False with why() set when it does not come up.
    bool startFuseFolder(const char* script, const std::string& backing, const std::string& folder,
                         const std::string& arguments);

    std::string m_base;
    std::string m_mountPoint;
    std::string m_loopDevice;
    std::string m_image;
    std::string m_pacedFolder; // a slow or fake stick's FUSE folder, and the process serving it
    pid_t m_pacer = 0;
    std::string m_why;
    bool m_mounted = false;
    bool m_helperFirst = false; // the FUSE helper is ended before unmounting
};

// A file system for a parameterised test: mount makes it, or none means the temporary folder's own disk.
struct FileSystemCase {
    const char* name;
    TestMount (*mount)();
};

// gtest shows a case by its name.
inline void PrintTo(const FileSystemCase& c, std::ostream* out) {
    *out << c.name;
}

// A destination folder on a case's file system.
class TestDestination {
public:
    explicit TestDestination(const FileSystemCase& c);
    bool available() const { return !m_path.empty(); }
    std::string why() const { return m_mount ? m_mount->why() : std::string(); }
    const std::string& path() const { return m_path; }

private:
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<TestMount> m_mount;
    std::string m_path;
};

// Runs a shell command; answers its exit status, with what it printed in *output when given.
int runCommand(const std::string& command, std::string* output = nullptr);

} // namespace carrytune::test
