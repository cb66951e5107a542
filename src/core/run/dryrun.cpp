/*
 * Turns a finished plan into log lines and a tally. logPlan walks the entries by index, lineFor
 * picks each one's text from its action and says through found which counter it raises, and the
 * totals and closing line follow.
 */
#include "run/dryrun.h"

#include "run/runmessages.h"

namespace carrytune {
namespace {

using Action = PlannedEntry::Action;

// The line for one entry; found tells whether it counts as found.
std::string lineFor(const RunPlan& plan, const std::function<std::string(std::size_t)>& shown,
                    std::size_t index, bool& found) {
    const PlannedEntry& planned = plan.entries[index];
    const std::string entry = shown(index);
    // Set before the switch, because the cases return from inside it. Of five entries, one Copy,
    // one There and three others, logPlan counts 2 found and 3 errors.
    found = planned.action == Action::Copy || planned.action == Action::There;
    switch (planned.action) {
    case Action::Copy:
        return messages::wouldCopy(entry, planned.size);
    case Action::There:
        return messages::alreadyThere(entry);
    case Action::Missing:
        return messages::missingEntry(entry);
    case Action::NameTaken:
        return messages::nameTaken(entry, shown(planned.earlier));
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

DryRunCount logPlan(const RunPlan& plan, const std::function<std::string(std::size_t index)>& shown,
                    const std::function<void(const std::string&)>& log) {
    DryRunCount count;
    for (std::size_t index = 0; index < plan.entries.size(); ++index) {
        bool found = false;
        log(lineFor(plan, shown, index, found));
        ++(found ? count.found : count.errors);
    }
    // noSizeLimit is a marker and not an amount, so it is passed on as it stands and not put
    // through usable.
    const std::uint64_t free = plan.room.free == noSizeLimit ? noSizeLimit : usable(plan.room);
    log(messages::planTotals(plan.toCopy, plan.bytesToCopy, free, plan.leftOut()));
    log(messages::dryRunDone());
    return count;
}

} // namespace carrytune
