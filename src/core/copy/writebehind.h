#pragma once
// Write-behind: keeps what was written to a device but is not on it yet within a bound (about half a second
// of the device's measured speed), so that a slow stick never holds much of the copy in memory and a stop,
// the last flush or a stick pulled out costs little. How data is pushed and waited for is learnt once per
// device (Method). What a file needs before it may have its name is dataOnDevice(), or else a settle().
//
// Stops: the wait hook is told before each wait, and a false from it ends the wait (a Stopped failure),
// unless the settle was asked to go on regardless. Failures: a failed wait (System) fails the file it waited
// for when that is the file being written; for a file written earlier the error is kept, and settle()
// reports it for the device. See docs/writebehind.md.

#include "base/failure.h"
#include "fs/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>
#include <utility>

namespace carrytune {

struct WriteBehindLimits {
    std::uint64_t step = 1 << 20;         // a file's data is handed to writeback this much at a time
    std::uint64_t initialBound = 4 << 20; // the bound until the device's speed is measured
    std::uint64_t minBound = 2 << 20;
    std::uint64_t maxBound = 64 << 20;
    std::chrono::milliseconds drainTime{500}; // the bound: this long at the device's measured speed
};

class WriteBehind {
public:
    using Limits = WriteBehindLimits;
    enum class Method {
        Ranges,     // sync_file_range step by step (file systems on a block device in the kernel)
        FileSystem, // syncfs past the bound (FUSE on a block device: exfat-fuse)
        Files,      // fdatasync on the file past the bound (other FUSE; sync_file_range refused)
        None,       // nothing to wait for (tmpfs, ramfs)
    };

    // Told true before each wait for a device and answering false to stop instead of waiting; told false
    // after the wait.
    using WaitHook = std::function<bool(bool waiting)>;

    explicit WriteBehind(const Limits& limits = {});
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void setWaitHook(WaitHook hook) { m_hook = std::move(hook); }

    // One file being written, from beginFile() until it is whole. Destroyed before kept(), it gives the file
    // up (failed, stopped): what of it was pending no longer counts. Only the newest FileWrite of a
    // WriteBehind acts, and the WriteBehind must outlive it.
    class FileWrite {
    public:
        FileWrite(FileWrite&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr)), m_number(other.m_number) {}
        FileWrite& operator=(FileWrite&&) = delete;
        FileWrite(const FileWrite&) = delete;
        FileWrite& operator=(const FileWrite&) = delete;
        ~FileWrite();

        // The next length bytes of the file were written. A Stopped failure when the wait hook stopped a
        // wait, a System one when a wait for this file failed.
        Expected<void> written(std::uint64_t length);
        // The file's data is all written: the tail of a file that streams goes to the device, and where
        // only the file's own flush reaches the device (Files), the file's data is waited for. Fails as
        // written() does.
        Expected<void> endData();
        // True when nothing of the file is pending any more (in memory, or waited for): it may have its
        // name now. Otherwise only a settle() of its device takes its data, and where it lies, there.
        bool dataOnDevice() const;
        // The file stays (to be named): what of it is pending counts until its device is settled.
        void kept();

    private:
        friend class WriteBehind;
        FileWrite(WriteBehind& owner, std::uint64_t number) : m_owner(&owner), m_number(number) {}
        // True while this is the file its WriteBehind counts.
        bool current() const;

        WriteBehind* m_owner;
        std::uint64_t m_number;
    };

    // A file whose data goes to fd (open for writing) in the folder dir on device; gives up the file of an
    // older FileWrite, if any. Learns the device's method on first use.
    [[nodiscard]] FileWrite beginFile(int fd, int dir, dev_t device);

    // Waits until everything written to device is on it, names included: the remaining steps one by one,
    // then syncfs. A System failure with the first error seen for the device since the last settle(); a
    // Stopped one when the wait hook stopped a wait. Unless stoppable, the hook is told of each wait but
    // can't stop it: the waits then last until what is pending (within the bound) is on the device.
    Expected<void> settle(dev_t device, bool stoppable = true);

    // The method learnt for device (None until first used), and its bound and pending bytes now.
    Method method(dev_t device) const;
    std::uint64_t bound(dev_t device) const;
    std::uint64_t pending(dev_t device) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Span {
        std::shared_ptr<UniqueFd> file;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        Clock::time_point started;
    };
    struct Device {
        Method method = Method::None;
        UniqueFd dir; // for syncfs
        std::deque<Span> spans;
        std::uint64_t pending = 0;
        std::uint64_t bound = 0;
        double rate = 0;             // bytes per second, 0 until measured
        Clock::time_point confirmed; // when a wait last returned
        int error = 0;               // of a file written earlier, kept for settle()
    };
    struct File {
        std::uint64_t number = 0; // of its FileWrite; 0 while no file is written
        Device* device = nullptr;
        int fd = -1;
        std::shared_ptr<UniqueFd> shared; // a duplicate of fd, made for its first span
        std::uint64_t written = 0;
        std::uint64_t started = 0;   // handed to writeback (Ranges)
        std::uint64_t confirmed = 0; // known to be on the device
    };

    Expected<void> written(std::uint64_t length);
    Expected<void> endData();
    bool dataOnDevice() const;
    void dropFile();

    Device& deviceFor(int fd, int dir, dev_t device);
    // Hands the file's bytes from started to written to writeback as one span.
    void start(Device& device);
    // Waits for the oldest span, or for the file, or for the whole file system, until pending <= limit.
    Expected<void> drainTo(Device& device, std::uint64_t limit);
    Expected<void> waitOldest(Device& device);
    Expected<void> waitFile(Device& device);
    Expected<void> waitAll(Device& device);
    // Runs one wait (call answers 0 or -1 with errno), telling the hook; took: how long it blocked.
    template <typename Call> Expected<void> wait(Device& device, Call call, Clock::duration& took);
    // Learns the device's speed from a wait that blocked: it took bytes to the device in interval.
    void learnSpeed(Device& device, std::uint64_t bytes, Clock::duration interval);

    Limits m_limits;
    WaitHook m_hook;
    bool m_stoppable = true; // false while a settle must not be cut short
    std::map<dev_t, Device> m_devices;
    File m_file;
    std::uint64_t m_files = 0; // FileWrites handed out
};

} // namespace carrytune
