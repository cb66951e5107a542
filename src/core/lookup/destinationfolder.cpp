#include "lookup/destinationfolder.h"

#include "fs/syscalls.h"
#include "lookup/samecopy.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>

namespace carrytune {
namespace {

bool operator==(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Equal looks are only a hint that two files are one; madeUnderAnotherName also wants the name
// missing from the folder's listing.
bool sameLooks(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mode == b.st_mode && a.st_mtim == b.st_mtim;
}

} // namespace

Expected<void> DestinationFolder::open(UniqueFd folder, const std::string& path) {
    m_path = path;
    m_lookup = FolderLookup();
    m_here = nullptr;
    m_fd = std::move(folder);
    struct stat st {};
    if (!m_fd || sys::fstat(m_fd.get(), &st) != 0) {
        const int error = m_fd ? errno : EBADF;
        m_fd.reset();
        return fail(Failure::system(error));
    }
    struct statfs fs {};
    m_fsType = sys::fstatfs(m_fd.get(), &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
    m_id = {st.st_dev, st.st_ino};
    m_here = &m_made[m_id];
    return {};
}

bool DestinationFolder::holdsCopyOf(const std::string& name, const struct stat& source) const {
    struct stat copy {};
    return sys::fstatat(m_fd.get(), name.c_str(), &copy, 0) == 0 && sameCopy(copy, source, m_fsType);
}

DestinationFolder::Holder DestinationFolder::holder(const std::string& name) {
    const int dir = m_fd.get();
    struct stat found {};
    bool looked = false;
    const auto lookUp = [&] {
        looked = sys::fstatat(dir, name.c_str(), &found, 0) == 0;
        return looked && !S_ISDIR(found.st_mode);
    };
    // A listing whose stamp could hide a change is made afresh once that stamp is old enough not to.
    if (FolderListing* listing = m_lookup.listing();
        listing != nullptr && !m_settled && oldEnough(listing->stamp())) {
        *listing = listFolder();
    }
    bool held = m_lookup.holdsFile(
        name, lookUp, [&] { return listFolder(); },
        [&](const FolderListing& listing) { return current(listing); });
    // A yes of a listing whose stamp could hide a change within its clock's tick is confirmed.
    if (held && !looked && !m_settled) {
        held = lookUp();
    }
    if (!held) {
        return {};
    }
    if (const auto made = m_here->entryOf.find(name); made != m_here->entryOf.end()) {
        return {Holder::Kind::Made, made->second};
    }
    // A yes of the listing means the folder holds the name as written, so it is no name folded onto one the
    // run made; only a name a lookup found needs the search below.
    if (m_here->entryOf.empty() || !looked) {
        return {Holder::Kind::Other, 0};
    }
    if (const std::size_t* entry = madeUnderAnotherName(name, found)) {
        return {Holder::Kind::Made, *entry};
    }
    return {Holder::Kind::Other, 0};
}

void DestinationFolder::addMade(const std::string& name, std::size_t entry) {
    m_lookup.addFile(name);
    struct stat folder {};
    if (FolderListing* listing = m_lookup.listing(); listing && sys::fstat(m_fd.get(), &folder) == 0) {
        listing->restamp(folder.st_mtim);
        m_settled = false; // stamped by this very change: another within the same tick would not show
    }
    if (const auto [made, added] = m_here->entryOf.emplace(name, entry); added) {
        m_here->unsized.push_back(&made->first);
    }
}

const std::size_t* DestinationFolder::madeUnderAnotherName(const std::string& name,
                                                           const struct stat& found) {
    // Only a file of the found one's size can be it, so only those are looked up; sizes are learnt on first
    // need, which most runs never have.
    for (const std::string* made : m_here->unsized) {
        struct stat st {};
        if (sys::fstatat(m_fd.get(), made->c_str(), &st, 0) == 0) {
            m_here->bySize.emplace(st.st_size, made);
        }
    }
    // Later calls look up only names added since.
    m_here->unsized.clear();
    // Asked at most once per call, as the answer may cost a reading of the whole folder.
    std::optional<bool> asWritten;
    const auto [first, last] = m_here->bySize.equal_range(found.st_size);
    for (auto candidate = first; candidate != last; ++candidate) {
        const std::string& madeName = *candidate->second;
        struct stat made {};
        if (sys::fstatat(m_fd.get(), madeName.c_str(), &made, 0) != 0) {
            continue;
        }
        const bool sameInode = made.st_dev == found.st_dev && made.st_ino == found.st_ino;
        if (!sameInode && sameLooks(made, found) && !asWritten) {
            asWritten = holdsAsWritten(name);
        }
        // Say "Song.mp3" was made and "SONG.MP3" is found. The same inode settles it. With
        // differing inodes but equal looks, it is the made file only if the listing lacks
        // "SONG.MP3" as written.
        if (sameInode || (sameLooks(made, found) && !*asWritten)) {
            return &m_here->entryOf.find(madeName)->second;
        }
    }
    return nullptr;
}

bool DestinationFolder::holdsAsWritten(const std::string& name) {
    const FolderListing* listing = m_lookup.listing();
    if (listing && m_settled && current(*listing, true)) {
        return listing->holdsFile(name);
    }
    return FolderListing(m_fd.get()).holdsFile(name);
}

FolderListing DestinationFolder::listFolder() {
    // Whether the stamp is old enough goes by the time before the listing: a change after that is stamped
    // later than the stamp, however coarse the file system's clock.
    struct timespec before {};
    ::clock_gettime(CLOCK_REALTIME, &before);
    FolderListing listing(m_fd.get());
    m_checkedAt = std::chrono::steady_clock::now();
    m_settled = olderThanATick(listing.stamp(), before);
    return listing;
}

bool DestinationFolder::olderThanATick(const struct timespec& stamp, const struct timespec& now) {
    // A stamp in the future (another machine's clock, on a network) is never old enough.
    const auto tick = std::chrono::duration_cast<std::chrono::seconds>(clockTick).count();
    return stamp.tv_sec != 0 && stamp.tv_sec + tick < now.tv_sec;
}

bool DestinationFolder::oldEnough(const struct timespec& stamp) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return olderThanATick(stamp, now);
}

bool DestinationFolder::current(const FolderListing& listing, bool force) {
    const auto now = std::chrono::steady_clock::now();
    // Within the interval no system call is made, so an outside change may go unnoticed until it
    // ends.
    if (!force && now - m_checkedAt < recheckInterval) {
        return true;
    }
    struct stat folder {};
    if (sys::fstat(m_fd.get(), &folder) != 0 || !(folder.st_mtim == listing.stamp())) {
        return false;
    }
    m_checkedAt = now;
    return true;
}

} // namespace carrytune
