#include "playlist/playlistfile.h"

#include "fs/paths.h"
#include "text/textencoding.h"
#include "text/textfile.h"

namespace carrytune {

ReadStatus readPlaylistFile(const std::string& fileName, EntryList& list, ParseText parse,
                            std::string* reason, const StopRequest& stop) {
    if (!fileExists(fileName)) {
        return ReadStatus::NoSuchFile;
    }
    list.clear();
    const auto stopped = [&] {
        list = EntryList();
        if (reason != nullptr) {
            *reason = stoppedReason;
        }
        return ReadStatus::Stopped;
    };
    StopCheck check(&stop);
    std::string bytes;
    switch (readWholeFileWithin(fileName, bytes, maxPlaylistSize, check, reason)) {
    case FileRead::Read:
        break;
    case FileRead::Failed:
        return ReadStatus::Unreadable;
    case FileRead::TooLarge:
        if (reason != nullptr) {
            *reason = tooLargeReason;
        }
        return ReadStatus::Unreadable;
    case FileRead::Stopped:
        return stopped();
    }
    const std::string_view text = playlistText(bytes, check);
    if (check.stopped()) {
        return stopped();
    }
    list = parse(text, check);
    if (check.stopped()) {
        return stopped();
    }
    return ReadStatus::Read;
}

} // namespace carrytune
