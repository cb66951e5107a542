#pragma once
// --verify: the copies a run made, read back from their device once they are settled on it and compared
// with the digest of what was read from their sources while copying (fs/readback.h says what a read back
// cannot see). A copy that reads back different, or can't be read back, is removed: it is this run's own,
// known by its device and inode, and what it holds is not the song. One that is no longer the file the run
// made (removed or replaced meanwhile) is left alone. Each of these is reported with its entry and reason;
// a stop ends the reading (Stopped).

#include "base/contenthash.h"
#include "base/failure.h"
#include "base/stopcheck.h"
#include "fs/fileid.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace carrytune {

class CopyVerifier {
public:
    // A copy the run made: path (its folder and name), the file it is, the entry it is for, its source's
    // digest.
    void add(std::string path, FileId file, std::size_t entry, ContentDigest digest);

    std::size_t size() const { return m_copies.size(); }

    // A copy that did not pass: its entry, and the reason its "Err: " line gives.
    struct Failed {
        std::size_t entry;
        std::string reason;
    };
    // Reads every copy back, in the order they were made; told(done) after each. Answers those that failed.
    Expected<std::vector<Failed>> verifyAll(const StopRequest* stop,
                                            const std::function<void(std::size_t done)>& told);

private:
    struct Copy {
        std::string path;
        FileId file;
        std::size_t entry;
        ContentDigest digest;
    };
    std::vector<Copy> m_copies;
};

} // namespace carrytune
