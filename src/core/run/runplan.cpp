#include "run/runplan.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "lookup/destinationfolder.h"
#include "lookup/entryresolver.h"
#include "playlist/entrylist.h"
#include "run/runmessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>

namespace carrytune {
namespace {

using Action = PlannedEntry::Action;

// Works through the entries in order, as the run will, keeping what the earlier copies take.
class Planner {
public:
    Planner(EntryResolver& resolver, int sourceDir, DestinationFolder& destination, const Room& room)
        : m_resolver(resolver), m_sourceDir(sourceDir), m_destination(destination), m_left(room) {}

    PlannedEntry plan(std::string_view entry, std::size_t index, const EntryList& list) {
        PlannedEntry planned;
        planned.source = m_resolver.resolve(entry);
        if (!planned.source) {
            return planned;
        }
        struct stat st {};
        if (sys::fstatat(m_sourceDir, planned.source->c_str(), &st, 0) != 0) {
            planned.action = Action::Unknown;
            planned.reason = std::strerror(errno);
            return planned;
        }
        if (!S_ISREG(st.st_mode)) { // a FIFO or a device: the copy refuses it, with its own words
            planned.action = Action::Unknown;
            planned.reason = "Not a regular file";
            return planned;
        }
        planned.size = static_cast<std::uint64_t>(st.st_size);
        const std::string name(extractFileName(*planned.source));
        if (const auto claimed = m_claimed.find(name); claimed != m_claimed.end()) {
            planned.earlier = claimed->second;
            planned.action =
                sameFile(list[index], list[planned.earlier], *planned.source, m_sources.at(planned.earlier))
                    ? Action::There
                    : Action::NameTaken;
            return planned;
        }
        if (m_destination.holder(name).kind != DestinationFolder::Holder::Kind::None) {
            // as the run counts it: there only when that file is this one's copy (same size and time)
            if (m_destination.holdsCopyOf(name, st)) {
                planned.action = Action::There;
            } else {
                planned.action = Action::Unknown;
                planned.reason = messages::differentFileReason();
            }
            return planned;
        }
        planned.action = fit(planned.size);
        planned.roomLeft = usable(m_left);
        if (planned.action == Action::Copy) {
            m_claimed.emplace(name, index);
            m_sources.emplace(index, *planned.source);
        }
        return planned;
    }

private:
    // Copy when size fits in what is left, which it then takes; else why not.
    Action fit(std::uint64_t size) {
        switch (fitOf(size, m_left)) {
        case Fit::Fits:
            m_left.free -= spaceFor(size, m_left.cluster);
            return Action::Copy;
        case Fit::NoRoom:
            return Action::NoRoom;
        case Fit::TooLarge:
            break;
        }
        return Action::TooLarge;
    }

    // True when the entry names the file the earlier one copies, as the run finds it (copyrun.cpp).
    bool sameFile(std::string_view entry, std::string_view earlier, const std::string& source,
                  const std::string& earlierSource) const {
        if (entry == earlier) {
            return true;
        }
        const auto file = m_resolver.identify(source);
        const auto earlierFile = m_resolver.identify(earlierSource);
        return file && earlierFile && file == earlierFile;
    }

    EntryResolver& m_resolver;
    int m_sourceDir;
    DestinationFolder& m_destination;
    Room m_left; // the room as it would be after the copies planned so far
    std::unordered_map<std::string, std::size_t> m_claimed; // names the planned copies take, by entry
    std::unordered_map<std::size_t, std::string> m_sources; // the planned copies' sources, by entry
};

} // namespace

Expected<RunPlan> planRun(const EntryList& list, EntryResolver& resolver, int sourceDir,
                          DestinationFolder& destination, int destDir, const StopRequest* stop) {
    RunPlan plan;
    if (const auto room = roomOf(destDir)) {
        plan.room = *room;
    } else {
        plan.room.free = noSizeLimit; // not known: the copies will say what fails
    }
    Planner planner(resolver, sourceDir, destination, plan.room);
    StopCheck stopped(stop, 64); // a lookup may take a while on a network drive
    plan.entries.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (stopped()) {
            return fail(Failure::stopped());
        }
        plan.entries.push_back(planner.plan(list[index], index, list));
        const PlannedEntry& planned = plan.entries.back();
        if (planned.action != Action::Copy && planned.action != Action::NoRoom &&
            planned.action != Action::TooLarge) {
            continue;
        }
        ++plan.toCopy;
        plan.noRoom += planned.action == Action::NoRoom ? 1 : 0;
        plan.tooLarge += planned.action == Action::TooLarge ? 1 : 0;
        const std::uint64_t need = spaceFor(planned.size, plan.room.cluster);
        plan.bytesToCopy += planned.size;
        plan.spaceNeeded = need > noSizeLimit - plan.spaceNeeded ? noSizeLimit : plan.spaceNeeded + need;
        if (planned.action != Action::TooLarge) {
            plan.smallestNeed = plan.smallestNeed == 0 ? need : std::min(plan.smallestNeed, need);
        }
    }
    return plan;
}

} // namespace carrytune
