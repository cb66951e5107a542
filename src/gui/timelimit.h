#pragma once
// A call that may never return (a file system call on a mount that does not answer), made on a thread of its
// own and waited for within a time limit. Past the limit the caller goes on without an answer, and the thread
// is left to finish, or to hang, on its own: it holds nothing of the caller's (the call is copied, and the
// answer's place is shared).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// How long the window waits for a file system before it shows it as not answering.
inline constexpr std::chrono::milliseconds fileSystemTimeLimit{1500};

// The answer of call, or nothing when it did not come within limit.
template <typename T>
std::optional<T> withinTimeLimit(std::function<T()> call,
                                 std::chrono::milliseconds limit = fileSystemTimeLimit) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<T> answer;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)] {
        T answer = call();
        const std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    shared->done.wait_for(lock, limit, [&] { return shared->answer.has_value(); });
    return shared->answer;
}
