/*
 * Keeps one heap-allocated XXH3 state per hasher for input in pieces, while digestOf() hashes a
 * whole buffer without one; both give equal digests for equal bytes.
 */
#include "base/contenthash.h"

#include <new>
#include <xxhash.h>

namespace carrytune {

void ContentHasher::FreeState::operator()(XXH3_state_s* state) const {
    XXH3_freeState(state);
}

ContentHasher::ContentHasher() : m_state(XXH3_createState()) {
    if (!m_state) {
        throw std::bad_alloc();
    }
    // A newly created state is uninitialised, so it must be reset before the first update.
    reset();
}

ContentHasher::~ContentHasher() = default;
// Moving leaves the source's state null: assign to it before feeding it again.
ContentHasher::ContentHasher(ContentHasher&&) noexcept = default;
ContentHasher& ContentHasher::operator=(ContentHasher&&) noexcept = default;

void ContentHasher::update(const void* data, std::size_t size) {
    // Only a null state or null data with a size fail, neither of which can happen here.
    XXH3_128bits_update(m_state.get(), data, size);
}

ContentDigest ContentHasher::digest() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(m_state.get());
    return {hash.high64, hash.low64};
}

void ContentHasher::reset() {
    XXH3_128bits_reset(m_state.get());
}

ContentDigest digestOf(std::string_view bytes) {
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    return {hash.high64, hash.low64};
}

} // namespace carrytune
