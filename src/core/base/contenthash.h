#pragma once
// A fast hash of a file's data, to tell whether two reads of it got the same bytes (a copy on a device and
// what was read from its source). XXH3 with 128 bits (Debian's libxxhash): fed the bytes in pieces as they
// pass, it answers the digest of them all, at memory speed. It is no defence against someone forging data;
// a device that loses or garbles data does not forge. Only running out of memory can fail (std::bad_alloc).
//
//     ContentHasher hasher;
//     hasher.update(chunk, size);                  // as often as chunks pass
//     if (hasher.digest() != readBack) { ... }     // the copy differs

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct XXH3_state_s;

namespace carrytune {

struct ContentDigest {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend bool operator==(const ContentDigest&, const ContentDigest&) = default;
};

class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(ContentHasher&&) noexcept;
    ContentHasher& operator=(ContentHasher&&) noexcept;

    // Adds size bytes at data to what was fed so far.
    void update(const void* data, std::size_t size);
    // The digest of every byte fed since the start or the last reset; feeding may go on after.
    ContentDigest digest() const;
    // Starts again, as if nothing had been fed.
    void reset();

private:
    struct FreeState {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, FreeState> m_state;
};

// The digest of bytes, at once.
ContentDigest digestOf(std::string_view bytes);

} // namespace carrytune
