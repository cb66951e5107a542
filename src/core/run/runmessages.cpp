#include "run/runmessages.h"

namespace carrytune {

std::optional<StartFailure> startFailureOf(CopyRunResult::Status status) {
    switch (status) {
    case CopyRunResult::Status::NoPlaylist:
        return StartFailure::NoPlaylist;
    case CopyRunResult::Status::UnknownKind:
        return StartFailure::UnknownKind;
    case CopyRunResult::Status::Unreadable:
        return StartFailure::Unreadable;
    case CopyRunResult::Status::Finished:
    case CopyRunResult::Status::Interrupted:
    case CopyRunResult::Status::Failed:
        break;
    }
    return std::nullopt;
}

std::string startFailureLine(StartFailure failure, std::string_view path, std::string_view reason) {
    std::string line;
    switch (failure) {
    case StartFailure::NoPlaylist:
        line = "no such playlist";
        break;
    case StartFailure::UnknownKind:
        line = "not a playlist of a kind carrytune reads (.pls, .wpl, .m3u, .m3u8, .xspf)";
        break;
    case StartFailure::Unreadable:
        line = "cannot read playlist";
        break;
    case StartFailure::DestinationNotAFolder:
        line = "destination is not a folder";
        break;
    }
    line += ": ";
    line += path;
    if (!reason.empty()) {
        line += ": ";
        line += reason;
    }
    return line;
}

std::string stoppedLine() {
    return "Stopped before the end of the playlist.";
}

std::string stoppedLine(const CopyRunResult& result) {
    if (result.stoppedWhileFlushing) {
        return "Stopped while the copies were written to the device: they are complete, but eject the device "
               "before unplugging it.";
    }
    return stoppedLine();
}

} // namespace carrytune
