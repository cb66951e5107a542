#pragma once
// The dry run's report: a plan (runplan.h) told as lines a person reads, one per entry in the list's order
// ("Would copy: ", "Already there: ", or the "Err: " line the run would write), then the totals and the
// closing line. Every line's text is in runmessages.h. Writes nothing anywhere but through log.

#include "run/runplan.h"

#include <cstddef>
#include <functional>
#include <string>

namespace carrytune {

struct DryRunCount {
    std::size_t found = 0;  // entries whose file would be at the destination after the run
    std::size_t errors = 0; // "Err: " lines written
};

// Logs plan through log, each entry as shown(its index) gives it, as the run's lines show it.
DryRunCount logPlan(const RunPlan& plan, const std::function<std::string(std::size_t index)>& shown,
                    const std::function<void(const std::string&)>& log);

} // namespace carrytune
