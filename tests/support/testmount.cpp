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

int runCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::array<char, 4096> buffer{};
    std::string text;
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
    const std::string options = "size=" + std::to_string(sizeBytes);
    if (::mount("carrytune-test", mount.m_mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        mount.m_why = "mounting a tmpfs was refused: " + std::string(std::strerror(errno));
        return mount;
    }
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
    if (runCommand("'" + fuse + "' '" + mount.m_loopDevice + "' '" + mount.m_mountPoint + "'", &output) !=
        0) {
        mount.m_why = "mount.exfat-fuse was refused: " + output;
        return mount;
    }
    mount.m_mounted = true;
    return mount;
}

bool TestMount::remountExfat() {
    if (!m_mounted || ::umount2(m_mountPoint.c_str(), 0) != 0) {
        m_why = "the exFAT image could not be unmounted";
        return false;
    }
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
    std::string output;
    // Debian's own python3, for which python3-fusepy is installed.
    if (runCommand("/usr/bin/python3 -c 'import fusepy'", &output) != 0) {
        mount.m_why = "python3-fusepy is missing (scripts/install-deps.sh installs it)";
        return mount;
    }
    if (runCommand("/usr/bin/python3 '" CARRYTUNE_THROTTLEFS "' '" + backing + "' '" + paced + "' " +
                       std::to_string(bytesPerSecond) + " >'" + mount.m_base + "/pacer.log' 2>&1 & echo $!",
                   &output) != 0) {
        mount.m_why = "the pacing FUSE folder could not start: " + output;
        return mount;
    }
    mount.m_pacer = static_cast<pid_t>(std::atoi(output.c_str()));
    struct stat base {};
    ::stat(mount.m_base.c_str(), &base);
    const bool up = waitUntil(
        [&] {
            struct stat st {};
            return ::stat(paced.c_str(), &st) == 0 && st.st_dev != base.st_dev;
        },
        std::chrono::seconds(20));
    if (!up) {
        mount.m_why = "the pacing FUSE folder did not come up";
        return mount;
    }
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

bool TestMount::makeLoopImage(const std::string& image, std::size_t sizeBytes, const std::string& format,
                              const std::string& name, const std::string& attach) {
    std::string output;
    if (runCommand("truncate -s " + std::to_string(sizeBytes) + " '" + image + "' && " + format + " '" +
                       image + "'",
                   &output) != 0) {
        m_why = name + " failed: " + output;
        return false;
    }
    if (runCommand("'" + findTool("losetup") + "' -f --show '" + attach + "'", &output) != 0) {
        m_why = "losetup was refused: " + output;
        return false;
    }
    m_loopDevice = output.substr(0, output.find('\n'));
    return true;
}

TestMount::TestMount(TestMount&& other) noexcept
    : m_base(std::move(other.m_base)), m_mountPoint(std::move(other.m_mountPoint)),
      m_loopDevice(std::move(other.m_loopDevice)), m_pacedFolder(std::move(other.m_pacedFolder)),
      m_pacer(std::exchange(other.m_pacer, 0)), m_why(std::move(other.m_why)),
      m_mounted(std::exchange(other.m_mounted, false)) {
    other.m_base.clear();
    other.m_loopDevice.clear();
    other.m_pacedFolder.clear();
}

TestMount::~TestMount() {
    unmount();
}

void TestMount::unmount() {
    if (m_mounted) {
        if (::umount2(m_mountPoint.c_str(), 0) != 0) {
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        }
        m_mounted = false;
    }
    if (!m_loopDevice.empty()) {
        runCommand("'" + findTool("losetup") + "' -d '" + m_loopDevice + "'");
        m_loopDevice.clear();
    }
    if (!m_pacedFolder.empty()) {
        // The loop device lets go of its image asynchronously: the folder is busy until it has.
        waitUntil([this] { return ::umount2(m_pacedFolder.c_str(), 0) == 0 || errno != EBUSY; },
                  std::chrono::seconds(30));
        ::umount2(m_pacedFolder.c_str(), MNT_DETACH);
        m_pacedFolder.clear();
    }
    if (m_pacer > 0) {
        ::kill(m_pacer, SIGTERM);
        m_pacer = 0;
    }
    if (!m_base.empty()) {
        removeTree(m_base);
        m_base.clear();
    }
}

TestDestination::TestDestination(const FileSystemCase& c) {
    if (c.mount == nullptr) {
        m_dir = std::make_unique<TempDir>();
        m_path = m_dir->path();
    } else if (m_mount = std::make_unique<TestMount>(c.mount()); m_mount->available()) {
        m_path = m_mount->path();
    }
}

} // namespace carrytune::test
