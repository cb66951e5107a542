/*
 * Builds throwaway file systems for tests by running system tools and mount calls, and takes them
 * down again. A factory makes a base folder, gathers what it needs there (image, loop device, FUSE
 * helper), and marks the object mounted only after the last step succeeded. A step that fails
 * leaves its message for why() and returns the half-built object. unmount(), run by the
 * destructor, then undoes just the parts whose fields are set, from the outermost mount down to
 * the base folder. The stick factories share startFuseFolder() and makeLoopImage(), in that order,
 * because the loop device must open the image through the running FUSE folder.
 */
#include "testmount.h"

#include "process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace carrytune::test {

// The redirection is pasted onto the end of the text, so in a list such as "a && b" it covers b
// alone. The result is -1 when the shell could not be started or did not exit normally, so callers
// compare with 0.
int runCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::array<char, 4096> buffer{};
    std::string text;
    // Reading goes on until every holder of the pipe's write end has closed it. A background
    // process that kept this output would hold the call here, which is why the FUSE helpers are
    // started with their output sent to a log file.
    while (const auto got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        text.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// The path of a system tool: found on PATH, else in /usr/sbin or /sbin, which an ordinary user's PATH leaves
// out. Empty when it is nowhere.
std::string findTool(const std::string& name) {
    std::string output;
    // "command -v" is answered by the shell itself and fails when the name is unknown, so the
    // fixed folders are tried only then.
    if (runCommand("command -v '" + name + "'", &output) == 0) {
        return output.substr(0, output.find('\n'));
    }
    for (const char* folder : {"/usr/sbin/", "/sbin/"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::string newBase() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
    // modifiable string, and the same string is the result. An empty TMPDIR counts as unset.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/carrytune-mount-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace

TestMount TestMount::tmpfs(std::size_t sizeBytes) {
    TestMount mount;
    mount.m_base = newBase();
    mount.m_mountPoint = mount.m_base + "/mnt";
    ::mkdir(mount.m_mountPoint.c_str(), 0755);
    // The size goes to the kernel as text: 1048576 bytes become "size=1048576".
    const std::string options = "size=" + std::to_string(sizeBytes);
    if (::mount("carrytune-test", mount.m_mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        mount.m_why = "mounting a tmpfs was refused: " + std::string(std::strerror(errno));
        return mount;
    }
    // From here available() is true and unmount() will take the mount off; the early return above
    // leaves only the folder to remove.
    mount.m_mounted = true;
    return mount;
}

TestMount TestMount::exfat(std::size_t sizeBytes) {
    TestMount mount;
    mount.m_base = newBase();
    mount.m_mountPoint = mount.m_base + "/mnt";
    ::mkdir(mount.m_mountPoint.c_str(), 0755);
    const std::string image = mount.m_base + "/exfat.img";
    const std::string mkfs = findTool("mkfs.exfat"), fuse = findTool("mount.exfat-fuse");
    const std::string losetup = findTool("losetup");
    // The tools are checked before anything is made, in this order, so why() names the first one
    // missing.
    for (const auto& [path, what] : {std::pair{mkfs, "mkfs.exfat (package exfatprogs)"},
                                     std::pair{fuse, "mount.exfat-fuse (package exfat-fuse)"},
                                     std::pair{losetup, "losetup (package mount)"}}) {
        if (path.empty()) {
            mount.m_why = std::string(what) + " is missing";
            return mount;
        }
    }
    if (!mount.makeLoopImage(image, sizeBytes, "'" + mkfs + "' -L CARRYTUNE", "mkfs.exfat", image)) {
        return mount;
    }
    std::string output;
    // This driver is a user-space program, so it is run as a command and its own output explains a
    // refusal; there is no errno to read as there is after mount().
    if (runCommand("'" + fuse + "' '" + mount.m_loopDevice + "' '" + mount.m_mountPoint + "'", &output) !=
        0) {
        mount.m_why = "mount.exfat-fuse was refused: " + output;
        return mount;
    }
    mount.m_mounted = true;
    return mount;
}

bool TestMount::remountExfat() {
    // A plain unmount, not a lazy one: with a file still open it fails, and the old mount stays in
    // place and stays marked as mounted.
    if (!m_mounted || ::umount2(m_mountPoint.c_str(), 0) != 0) {
        m_why = "the exFAT image could not be unmounted";
        return false;
    }
    // Cleared before mounting again, so that a failure below leaves available() false and
    // unmount() does not try the mount point, while the loop device is still detached.
    m_mounted = false;
    std::string output;
    if (runCommand("'" + findTool("mount.exfat-fuse") + "' '" + m_loopDevice + "' '" + m_mountPoint + "'",
                   &output) != 0) {
        m_why = "mount.exfat-fuse was refused: " + output;
        return false;
    }
    m_mounted = true;
    return true;
}

TestMount TestMount::ext4(std::size_t sizeBytes, const std::string& options) {
    TestMount mount;
    mount.m_base = newBase();
    mount.m_mountPoint = mount.m_base + "/mnt";
    ::mkdir(mount.m_mountPoint.c_str(), 0755);
    mount.m_image = mount.m_base + "/ext4.img";
    const std::string mkfs = findTool("mkfs.ext4"), losetup = findTool("losetup");
    if (mkfs.empty() || losetup.empty()) {
        mount.m_why = "mkfs.ext4 or losetup is missing";
        return mount;
    }
    // -F lets mkfs.ext4 work on a regular file, which is not a block device, without asking; -q
    // keeps its progress out of the output.
    if (!mount.makeLoopImage(mount.m_image, sizeBytes, "'" + mkfs + "' -q -F", "mkfs.ext4", mount.m_image)) {
        return mount;
    }
    if (::mount(mount.m_loopDevice.c_str(), mount.m_mountPoint.c_str(), "ext4", 0,
                options.empty() ? nullptr : options.c_str()) != 0) {
        mount.m_why = "mounting an ext4 image was refused: " + std::string(std::strerror(errno));
        return mount;
    }
    mount.m_mounted = true;
    return mount;
}

// Writes pass from ext4 to the loop device, from there to the image as seen in the paced folder,
// and through the FUSE helper to the backing folder. Each layer has to be up before the one above
// it is added.
TestMount TestMount::slowStick(std::uint64_t bytesPerSecond, std::size_t sizeBytes) {
    TestMount mount;
    mount.m_base = newBase();
    mount.m_mountPoint = mount.m_base + "/stick";
    const std::string backing = mount.m_base + "/backing", paced = mount.m_base + "/paced";
    for (const auto& folder : {mount.m_mountPoint, backing, paced}) {
        ::mkdir(folder.c_str(), 0755);
    }
    const std::string mkfs = findTool("mkfs.ext4"), losetup = findTool("losetup");
    if (mkfs.empty() || losetup.empty()) {
        mount.m_why = "mkfs.ext4 or losetup is missing";
        return mount;
    }
    if (!mount.startFuseFolder(CARRYTUNE_THROTTLEFS, backing, paced, std::to_string(bytesPerSecond))) {
        return mount;
    }
    // Set only once the FUSE folder is up, since unmount() takes a non-empty value as a mount to
    // remove. When the start fails, only the helper process is left to end.
    mount.m_pacedFolder = paced;
    // The image is made at full speed on the backing folder; only the stick's own writes are paced.
    if (!mount.makeLoopImage(backing + "/stick.img", sizeBytes, "'" + mkfs + "' -q -F", "mkfs.ext4",
                             paced + "/stick.img")) {
        return mount;
    }
    if (::mount(mount.m_loopDevice.c_str(), mount.m_mountPoint.c_str(), "ext4", 0, nullptr) != 0) {
        mount.m_why = "mounting the stick was refused: " + std::string(std::strerror(errno));
        return mount;
    }
    mount.m_mounted = true;
    return mount;
}

TestMount TestMount::fakeStick(std::size_t keptBytes, std::size_t sizeBytes, StickFormat format,
                               PastKept past) {
    TestMount mount;
    mount.m_base = newBase();
    const std::string backing = mount.m_base + "/backing", fake = mount.m_base + "/fake";
    // Without a file system the FUSE folder is itself the mount point, so the loop below meets the
    // same folder twice; the second mkdir fails because it exists, and that result is ignored.
    mount.m_mountPoint = format == StickFormat::None ? fake : mount.m_base + "/stick";
    for (const auto& folder : {mount.m_mountPoint, backing, fake}) {
        ::mkdir(folder.c_str(), 0755);
    }
    const bool exfat = format == StickFormat::Exfat;
    const std::string mkfs = findTool(exfat ? "mkfs.exfat" : "mkfs.ext4"),
                      fuse = findTool("mount.exfat-fuse");
    if (mkfs.empty() || findTool("losetup").empty() || (exfat && fuse.empty())) {
        mount.m_why = "mkfs.ext4, mkfs.exfat, mount.exfat-fuse or losetup is missing";
        return mount;
    }
    const std::string image = backing + "/stick.img";
    std::string output;
    // Only the bare format makes its image here; for the others makeLoopImage() creates and
    // formats it.
    if (format == StickFormat::None &&
        runCommand("truncate -s " + std::to_string(sizeBytes) + " '" + image + "'", &output) != 0) {
        mount.m_why = "the image could not be made: " + output;
        return mount;
    }
    // The helper's last two arguments: 1048576 kept bytes with Wrap give "1048576 wrap".
    const std::string arguments = std::to_string(keptBytes) + (past == PastKept::Wrap ? " wrap" : " zeros");
    if (!mount.startFuseFolder(CARRYTUNE_FAKESTICKFS, backing, fake, arguments)) {
        return mount;
    }
    if (format == StickFormat::None) {
        // m_pacedFolder stays empty in this case, so unmount() takes the FUSE folder off once, as
        // the main mount, before it ends the helper.
        mount.m_mounted = true; // the FUSE folder is the mount point
        return mount;
    }
    mount.m_pacedFolder = fake;
    // The file system is made whole on the backing image, as a stick comes formatted; ext4 keeps its tables
    // and journal at the start, as FAT and exFAT do, so that what is lost is the files' data. Direct I/O: the
    // loop device reads the image without a page cache of its own in between.
    if (!mount.makeLoopImage(image, sizeBytes, "'" + mkfs + (exfat ? "'" : "' -q -F -E packed_meta_blocks=1"),
                             exfat ? "mkfs.exfat" : "mkfs.ext4", fake + "/stick.img", "--direct-io=on")) {
        return mount;
    }
    // One result is a command's exit status and the other a system call's return value, but both
    // are 0 on success. The reason for a failure is in output for exFAT and in errno for ext4.
    const int status =
        exfat
            ? runCommand("'" + fuse + "' '" + mount.m_loopDevice + "' '" + mount.m_mountPoint + "'", &output)
            : ::mount(mount.m_loopDevice.c_str(), mount.m_mountPoint.c_str(), "ext4", 0, nullptr);
    if (status != 0) {
        mount.m_why = "mounting the fake stick was refused: " + (exfat ? output : std::strerror(errno));
        return mount;
    }
    mount.m_mounted = true;
    return mount;
}

bool TestMount::startFuseFolder(const char* script, const std::string& backing, const std::string& folder,
                                const std::string& arguments) {
    std::string output;
    // Debian's own python3, for which python3-fusepy is installed.
    if (runCommand("/usr/bin/python3 -c 'import fusepy'", &output) != 0) {
        m_why = "python3-fusepy is missing (scripts/install-deps.sh installs it)";
        return false;
    }
    // The shell puts python in the background and prints its process id, the only text that
    // reaches output. The status is that of echo, so a script that dies at once is noticed only by
    // the wait below.
    if (runCommand("/usr/bin/python3 '" + std::string(script) + "' '" + backing + "' '" + folder + "' " +
                       arguments + " >'" + m_base + "/fuse.log' 2>&1 & echo $!",
                   &output) != 0) {
        m_why = "the FUSE folder could not start: " + output;
        return false;
    }
    // atoi stops at the newline: "4711\n" gives 4711. The id is kept even if the folder never
    // comes up, so that unmount() still ends the helper.
    m_pacer = static_cast<pid_t>(std::atoi(output.c_str()));
    struct stat base {};
    ::stat(m_base.c_str(), &base);
    // A folder has the device number of the file system it lies on, so it differs from the base
    // folder's once something is mounted over it.
    const bool up = waitUntil(
        [&] {
            struct stat st {};
            return ::stat(folder.c_str(), &st) == 0 && st.st_dev != base.st_dev;
        },
        std::chrono::seconds(20));
    if (!up) {
        m_why = "the FUSE folder did not come up: " + readFile(m_base + "/fuse.log");
    }
    return up;
}

TestMount TestMount::sleepyStatfs(int seconds) {
    TestMount mount;
    mount.m_base = newBase();
    mount.m_mountPoint = mount.m_base + "/sleepy";
    ::mkdir(mount.m_mountPoint.c_str(), 0755);
    std::string output;
    if (runCommand("/usr/bin/python3 -c 'import fusepy'", &output) != 0) {
        mount.m_why = "python3-fusepy is missing (scripts/install-deps.sh installs it)";
        return mount;
    }
    // The script's path is joined to its neighbours as adjacent string literals, so the macro has
    // to expand to a literal.
    if (runCommand("/usr/bin/python3 '" CARRYTUNE_SLEEPYSTATFS "' '" + mount.m_mountPoint + "' " +
                       std::to_string(seconds) + " '" + mount.statfsLog() + "' >'" + mount.m_base +
                       "/helper.log' 2>&1 & echo $!",
                   &output) != 0) {
        mount.m_why = "the FUSE helper could not start: " + output;
        return mount;
    }
    mount.m_pacer = static_cast<pid_t>(std::atoi(output.c_str()));
    struct stat base {};
    ::stat(mount.m_base.c_str(), &base);
    // stat asks for a file's attributes and not for statfs, so this wait does not call the
    // operation that is made to sleep.
    const bool up = waitUntil(
        [&] {
            struct stat st {};
            return ::stat(mount.m_mountPoint.c_str(), &st) == 0 && st.st_dev != base.st_dev;
        },
        std::chrono::seconds(20));
    if (!up) {
        runCommand("cat '" + mount.m_base + "/helper.log'", &output);
        mount.m_why = "mounting a FUSE file system was refused: " + output;
        return mount;
    }
    mount.m_mounted = true;
    // Set only for a working mount; after a failed start the helper gets the ordinary SIGTERM at
    // the end of unmount().
    mount.m_helperFirst = true;
    return mount;
}

bool TestMount::makeLoopImage(const std::string& image, std::size_t sizeBytes, const std::string& format,
                              const std::string& name, const std::string& attach,
                              const std::string& losetupOptions) {
    std::string output;
    // truncate gives the file its length without writing its blocks, so a large image costs little
    // space. The && keeps the format command from running on an image that could not be made.
    if (runCommand("truncate -s " + std::to_string(sizeBytes) + " '" + image + "' && " + format + " '" +
                       image + "'",
                   &output) != 0) {
        m_why = name + " failed: " + output;
        return false;
    }
    // -f picks a free device and --show prints its name. image and attach may be two paths to one
    // file: a stick is formatted through the backing folder but attached through the FUSE folder.
    if (runCommand("'" + findTool("losetup") + "' " + losetupOptions + " -f --show '" + attach + "'",
                   &output) != 0) {
        m_why = "losetup was refused: " + output;
        return false;
    }
    // The trailing newline is cut off because the name is pasted into later commands and passed to
    // mount(): "/dev/loop7\n" becomes "/dev/loop7". A non-empty value means there is a device to
    // detach.
    m_loopDevice = output.substr(0, output.find('\n'));
    return true;
}

bool TestMount::remountReadOnly() {
    // A remount ignores the source and the file system type, so both may be null.
    return m_mounted && ::mount(nullptr, m_mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Ownership moves with the fields. The source must end up with nothing to undo, or its destructor
// would unmount and delete what the new object now holds.
TestMount::TestMount(TestMount&& other) noexcept
    : m_base(std::move(other.m_base)), m_mountPoint(std::move(other.m_mountPoint)),
      m_loopDevice(std::move(other.m_loopDevice)), m_image(std::move(other.m_image)),
      m_pacedFolder(std::move(other.m_pacedFolder)), m_pacer(std::exchange(other.m_pacer, 0)),
      m_why(std::move(other.m_why)), m_mounted(std::exchange(other.m_mounted, false)),
      m_helperFirst(other.m_helperFirst) {
    // A moved-from string has an unspecified value, and unmount() decides by emptiness, so these
    // three are cleared explicitly.
    other.m_base.clear();
    other.m_loopDevice.clear();
    other.m_pacedFolder.clear();
}

TestMount::~TestMount() {
    unmount();
}

// Takes the layers off in the reverse order of their making, since each keeps the one below it
// busy. Every step resets its field, so a second call does nothing.
void TestMount::unmount() {
    if (m_helperFirst && m_pacer > 0) {
        // A call waiting on the helper fails once it is gone; the mount then comes off at once.
        ::kill(m_pacer, SIGKILL);
        m_pacer = 0;
    }
    if (m_mounted) {
        // If the mount is busy, the lazy form removes it from the folder tree now and lets the
        // kernel finish when its last user is gone.
        if (::umount2(m_mountPoint.c_str(), 0) != 0) {
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        }
        m_mounted = false;
    }
    if (!m_loopDevice.empty()) {
        runCommand("'" + findTool("losetup") + "' -d '" + m_loopDevice + "'");
        m_loopDevice.clear();
    }
    // The wait ends on success or on an error other than EBUSY. The lazy unmount after it matters
    // when the folder was still busy at the limit; otherwise its result is ignored.
    if (!m_pacedFolder.empty()) {
        // The loop device lets go of its image asynchronously: the folder is busy until it has.
        waitUntil([this] { return ::umount2(m_pacedFolder.c_str(), 0) == 0 || errno != EBUSY; },
                  std::chrono::seconds(30));
        ::umount2(m_pacedFolder.c_str(), MNT_DETACH);
        m_pacedFolder.clear();
    }
    // The helper goes last among the processes, because the unmounts above may still need it to
    // write data back. It was started by a shell that has since exited, so it is not a child to be
    // waited for here.
    if (m_pacer > 0) {
        ::kill(m_pacer, SIGTERM);
        m_pacer = 0;
    }
    // Removed only after the unmounts, as the mount points lie inside this folder and a removal
    // would otherwise reach into the mounted file systems.
    if (!m_base.empty()) {
        removeTree(m_base);
        m_base.clear();
    }
}

// One of the two owners is created and keeps the folder alive as long as this object. When a mount
// is refused the path stays empty, which is what makes available() false, and m_mount is kept for
// its why().
TestDestination::TestDestination(const FileSystemCase& c) {
    if (c.mount == nullptr) {
        m_dir = std::make_unique<TempDir>();
        m_path = m_dir->path();
    } else if (m_mount = std::make_unique<TestMount>(c.mount()); m_mount->available()) {
        m_path = m_mount->path();
    }
}

} // namespace carrytune::test
