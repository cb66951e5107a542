#include "run/entrylog.h"

#include <gtest/gtest.h>

using namespace carrytune;
using Lines = std::vector<std::string>;

namespace {

// One step of a run's log: a line of an entry (or of none), an entry whose outcome comes later, or that
// outcome coming, with the entry's own line.
struct Step {
    enum class Kind { Line, Await, Arrive, Flush } kind;
    std::size_t entry = EntryLog::noEntry;
    std::string line;
};
Step line(std::size_t entry, std::string text) {
    return {Step::Kind::Line, entry, std::move(text)};
}
Step await(std::size_t entry) {
    return {Step::Kind::Await, entry, {}};
}
Step arrive(std::size_t entry, std::string text = {}) {
    return {Step::Kind::Arrive, entry, std::move(text)};
}
const Step flush{Step::Kind::Flush, EntryLog::noEntry, {}};

} // namespace

// Lines leave in the order of the entries they are about, whenever their outcomes come; a line of no entry
// takes its place after the entries given so far.
TEST(entrylog_test, KeepsThePlaylistsOrder) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Lines out;
    };
    const Case cases[] = {
        {"nothing awaited: at once",
         {line(0, "a"), line(2, "c"), line(EntryLog::noEntry, "end")},
         {"a", "c", "end"}},
        {"a later entry's error waits for an earlier held copy's",
         {await(0), line(1, "Err: 1"), arrive(0, "Err: 0")},
         {"Err: 0", "Err: 1"}},
        {"only up to the next entry still awaited",
         {await(0), await(1), line(2, "Err: 2"), arrive(0, "Err: 0")},
         {"Err: 0"}},
        {"outcomes coming out of order",
         {await(0), await(1), line(2, "Err: 2"), arrive(1, "Err: 1"), arrive(0, "Err: 0")},
         {"Err: 0", "Err: 1", "Err: 2"}},
        {"the run's own line after the entries awaited",
         {await(3), line(EntryLog::noEntry, "summary"), arrive(3, "Err: 3")},
         {"Err: 3", "summary"}},
        {"a flush lets everything go, in order", {await(0), line(1, "Err: 1"), flush}, {"Err: 1"}},
    };
    for (const auto& c : cases) {
        Lines out;
        EntryLog log([&out](const std::string& text) { out.push_back(text); });
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Step::Kind::Line:
                log.add(step.entry, step.line);
                break;
            case Step::Kind::Await:
                log.await(step.entry);
                break;
            case Step::Kind::Arrive:
                if (!step.line.empty()) {
                    log.add(step.entry, step.line);
                }
                log.arrived(step.entry);
                break;
            case Step::Kind::Flush:
                log.flush();
                break;
            }
        }
        EXPECT_EQ(out, c.out) << c.what;
    }
}
