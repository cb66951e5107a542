#include "copy/writebehind.h"

#include "fs/syscalls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace carrytune {
namespace {

// The FUSE super block's magic number (fuse and fuseblk alike); the kernel does not export it.
constexpr decltype(statfs::f_type) fuseMagic = 0x65735546;

constexpr unsigned waitFlags =
    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;

// A wait shorter than this found its bytes on the device already: it says nothing of the device's speed.
constexpr std::chrono::milliseconds blocked{1};

// FUSE on a block device (fuseblk) is known by its device number, which is the block device's; other FUSE
// file systems have an anonymous one (major 0).
WriteBehind::Method methodOf(int fd, dev_t device) {
    struct statfs st {};
    if (sys::fstatfs(fd, &st) != 0) {
        return WriteBehind::Method::Ranges;
    }
    switch (st.f_type) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return WriteBehind::Method::None;
    case fuseMagic:
        return major(device) != 0 ? WriteBehind::Method::FileSystem : WriteBehind::Method::Files;
    default:
        return WriteBehind::Method::Ranges;
    }
}

// Errors by which sync_file_range says it does not work on this file at all.
bool refused(int error) {
    return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP;
}

bool stopped(const Expected<void>& waited) {
    return !waited && waited.error().isStop();
}

} // namespace

WriteBehind::WriteBehind(const Limits& limits) : m_limits(limits) {}

WriteBehind::~WriteBehind() = default;

WriteBehind::Device& WriteBehind::deviceFor(int fd, int dir, dev_t id) {
    auto [found, added] = m_devices.try_emplace(id);
    Device& device = found->second;
    if (added) {
        device.method = methodOf(fd, id);
        device.bound = m_limits.initialBound;
        device.dir.reset(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
    }
    return device;
}

WriteBehind::FileWrite WriteBehind::beginFile(int fd, int dir, dev_t device) {
    dropFile(); // the file of a FileWrite still alive no longer counts
    m_file = File{};
    m_file.number = ++m_files;
    m_file.device = &deviceFor(fd, dir, device);
    m_file.fd = fd;
    return FileWrite(*this, m_file.number);
}

WriteBehind::FileWrite::~FileWrite() {
    if (current()) {
        m_owner->dropFile();
    }
}

bool WriteBehind::FileWrite::current() const {
    return m_owner != nullptr && m_owner->m_file.number == m_number;
}

Expected<void> WriteBehind::FileWrite::written(std::uint64_t length) {
    return current() ? m_owner->written(length) : Expected<void>{};
}

Expected<void> WriteBehind::FileWrite::endData() {
    return current() ? m_owner->endData() : Expected<void>{};
}

bool WriteBehind::FileWrite::dataOnDevice() const {
    return !current() || m_owner->dataOnDevice();
}

void WriteBehind::FileWrite::kept() {
    if (current()) {
        m_owner->m_file = File{}; // its spans, if any, keep its descriptor open until they are waited for
    }
}

Expected<void> WriteBehind::written(std::uint64_t length) {
    Device* device = m_file.device;
    if (device == nullptr || device->method == Method::None) {
        return {};
    }
    m_file.written += length;
    device->pending += length;
    if (device->method == Method::Ranges && m_file.written - m_file.started >= m_limits.step) {
        start(*device);
    }
    return drainTo(*device, device->bound);
}

Expected<void> WriteBehind::endData() {
    Device* device = m_file.device;
    if (device == nullptr) {
        return {};
    }
    // The tail of a file that streams goes to the device now; a small file's bytes wait for a settle.
    if (device->method == Method::Ranges && m_file.shared) {
        start(*device);
    }
    if (device->method == Method::Files && m_file.written > m_file.confirmed) {
        return waitFile(*device);
    }
    return {};
}

// Only a syncfs takes a file's data and what says where it lies (its size, its blocks) to the device on a
// file system of a block device: sync_file_range moves the data alone.
bool WriteBehind::dataOnDevice() const {
    const Device* device = m_file.device;
    return device == nullptr || device->method == Method::None ||
           (device->method == Method::Files && m_file.confirmed == m_file.written);
}

void WriteBehind::dropFile() {
    Device* device = m_file.device;
    if (device != nullptr) {
        device->pending -= std::min(device->pending, m_file.written - m_file.confirmed);
        if (m_file.shared) {
            std::erase_if(device->spans, [this](const Span& span) { return span.file == m_file.shared; });
        }
    }
    m_file = File{};
}

Expected<void> WriteBehind::settle(dev_t id, bool stoppable) {
    const auto found = m_devices.find(id);
    if (found == m_devices.end()) {
        return {};
    }
    m_stoppable = stoppable;
    struct Restore {
        bool& stoppable;
        ~Restore() { stoppable = true; }
    } restore{m_stoppable};
    Device& device = found->second;
    while (!device.spans.empty()) {
        if (auto waited = waitOldest(device); stopped(waited)) {
            return waited;
        }
    }
    auto waited = waitAll(device);
    if (stopped(waited)) {
        return waited;
    }
    const int error = device.error != 0 ? device.error : (waited ? 0 : waited.error().error);
    device.error = 0;
    return error != 0 ? fail(Failure::system(error)) : Expected<void>{};
}

WriteBehind::Method WriteBehind::method(dev_t device) const {
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? Method::None : found->second.method;
}

std::uint64_t WriteBehind::bound(dev_t device) const {
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? m_limits.initialBound : found->second.bound;
}

std::uint64_t WriteBehind::pending(dev_t device) const {
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? 0 : found->second.pending;
}

void WriteBehind::start(Device& device) {
    const std::uint64_t length = m_file.written - m_file.started;
    if (length == 0) {
        return;
    }
    // The span may outlive the copier's descriptor (a file published before its last steps are waited for).
    if (!m_file.shared) {
        m_file.shared = std::make_shared<UniqueFd>(::fcntl(m_file.fd, F_DUPFD_CLOEXEC, 0));
    }
    if (!*m_file.shared) {
        return; // no descriptor to spare: the bytes stay pending, and a syncfs takes them
    }
    if (sys::syncFileRange(m_file.fd, static_cast<off_t>(m_file.started), static_cast<off_t>(length),
                           SYNC_FILE_RANGE_WRITE) != 0) {
        if (refused(errno)) {
            device.method = Method::Files;
        }
        return; // any other error: the wait meets it again
    }
    device.spans.push_back({m_file.shared, m_file.started, length, Clock::now()});
    m_file.started = m_file.written;
}

Expected<void> WriteBehind::drainTo(Device& device, std::uint64_t limit) {
    while (device.pending > limit) {
        Expected<void> waited;
        if (!device.spans.empty()) {
            waited = waitOldest(device);
        } else if (device.method == Method::Files && m_file.device == &device &&
                   m_file.written > m_file.confirmed) {
            waited = waitFile(device);
        } else {
            waited = waitAll(device);
        }
        if (!waited) {
            return waited;
        }
    }
    return {};
}

Expected<void> WriteBehind::waitOldest(Device& device) {
    const Span& span = device.spans.front();
    // The device took the span in from its start or from the end of the last wait, whichever came later.
    const auto since = std::max(span.started, device.confirmed);
    Clock::duration took{};
    auto waited = wait(
        device,
        [&span] {
            return sys::syncFileRange(span.file->get(), static_cast<off_t>(span.offset),
                                      static_cast<off_t>(span.length), waitFlags);
        },
        took);
    if (stopped(waited)) {
        return waited;
    }
    if (waited && took >= blocked) {
        learnSpeed(device, span.length, device.confirmed - since);
    }
    const bool own = m_file.shared && span.file == m_file.shared;
    device.pending -= std::min(device.pending, span.length);
    if (own) {
        m_file.confirmed += span.length;
    }
    device.spans.pop_front();
    if (!waited && !own) {
        if (device.error == 0) {
            device.error =
                waited.error().error; // a file written earlier: reported for the device by settle()
        }
        return {};
    }
    return waited;
}

Expected<void> WriteBehind::waitFile(Device& device) {
    const std::uint64_t bytes = m_file.written - m_file.confirmed;
    Clock::duration took{};
    auto waited = wait(
        device, [this] { return sys::fdatasync(m_file.fd); }, took);
    if (waited) {
        learnSpeed(device, bytes, took);
        device.pending -= std::min(device.pending, bytes);
        m_file.confirmed = m_file.written;
    }
    return waited;
}

Expected<void> WriteBehind::waitAll(Device& device) {
    Clock::duration took{};
    auto waited = wait(
        device, [&device] { return sys::syncfs(device.dir.get()); }, took);
    if (stopped(waited)) {
        return waited;
    }
    if (waited) {
        learnSpeed(device, device.pending, took);
    }
    device.pending = 0;
    device.spans.clear();
    if (m_file.device == &device) {
        m_file.confirmed = m_file.started = m_file.written;
    }
    if (!waited && device.error == 0) {
        device.error = waited.error().error;
    }
    return waited;
}

template <typename Call> Expected<void> WriteBehind::wait(Device& device, Call call, Clock::duration& took) {
    if (m_hook && !m_hook(true) && m_stoppable) {
        m_hook(false);
        return fail(Failure::stopped());
    }
    const auto begin = Clock::now();
    const int result = call();
    const int error = result == 0 ? 0 : errno;
    device.confirmed = Clock::now();
    took = device.confirmed - begin;
    if (m_hook) {
        m_hook(false);
    }
    return error != 0 ? fail(Failure::system(error)) : Expected<void>{};
}

// Only waits that blocked say how fast the device is: streaming onto a slow device, the run waits for one
// step after another as the device finishes them, and a flush of what is pending takes as long as the device
// needs for it. Waits that find their bytes written already are left out, and so is a device that always
// keeps up: its bound stays where it starts, or where its flushes put it. The bound follows a smoothed rate.
void WriteBehind::learnSpeed(Device& device, std::uint64_t bytes, Clock::duration interval) {
    if (bytes < m_limits.step) {
        return;
    }
    const double seconds = std::max(std::chrono::duration<double>(interval).count(), 1e-4);
    const double sample = static_cast<double>(bytes) / seconds;
    device.rate = device.rate == 0 ? sample : (3 * device.rate + sample) / 4;
    const double bound = device.rate * std::chrono::duration<double>(m_limits.drainTime).count();
    device.bound =
        std::clamp(static_cast<std::uint64_t>(std::min(bound, 1e15)), m_limits.minBound, m_limits.maxBound);
}

} // namespace carrytune
