#include "run/dryrun.h"

#include "playlist/entrylist.h"
#include "run/runmessages.h"

namespace carrytune {
namespace {

using Action = PlannedEntry::Action;

// The line for one entry; found tells whether it counts as found.
std::string lineFor(const RunPlan& plan, const EntryList& list, std::size_t index, bool& found) {
    const PlannedEntry& planned = plan.entries[index];
    const std::string_view entry = list[index];
    found = planned.action == Action::Copy || planned.action == Action::There;
    switch (planned.action) {
    case Action::Copy:
        return messages::wouldCopy(entry, planned.size);
    case Action::There:
        return messages::alreadyThere(entry);
    case Action::Missing:
        return messages::missingEntry(entry);
    case Action::NameTaken:
        return messages::nameTaken(entry, list[planned.earlier]);
    case Action::NoRoom:
        // Against the room the earlier copies would leave, as the run will find it.
        return messages::failedEntry(
            entry, messages::noRoomReason(spaceFor(planned.size, plan.room.cluster), planned.roomLeft));
    case Action::TooLarge:
        return messages::failedEntry(entry, messages::tooLargeReason(planned.size, plan.room.largestFile));
    case Action::Unknown:
        break;
    }
    return messages::failedEntry(entry, planned.reason);
}

} // namespace

DryRunCount logPlan(const RunPlan& plan, const EntryList& list,
                    const std::function<void(const std::string&)>& log) {
    DryRunCount count;
    for (std::size_t index = 0; index < plan.entries.size(); ++index) {
        bool found = false;
        log(lineFor(plan, list, index, found));
        ++(found ? count.found : count.errors);
    }
    const std::uint64_t free = plan.room.free == noSizeLimit ? noSizeLimit : usable(plan.room);
    log(messages::planTotals(plan.toCopy, plan.bytesToCopy, free, plan.leftOut()));
    log(messages::dryRunDone());
    return count;
}

} // namespace carrytune
