#pragma once
// The command line's options and operands, from one table: each option's names, its value, its line in the
// help and what it sets. A new option is one row in options.cpp (and a field of RunOptions).

#include "base/failure.h"
#include "run/runoptions.h"

#include <string>
#include <vector>

namespace carrytune::cli {

struct Arguments {
    bool help = false;
    bool version = false;
    std::vector<std::string> operands; // the playlists, then the destination
    RunOptions run;
};

// The arguments of argv. Options may come anywhere before "--"; "--" ends them, so that a playlist's name
// may start with "-". An option's value comes as "--name=VALUE" or, where the value is required, as the next
// argument ("--name VALUE", "-n VALUE"). Fails with a text that says what is wrong: "unknown option
// --bogus", "option --encoding needs a value", "option --help takes no value".
Expected<Arguments> parseArguments(int argc, const char* const* argv);

// The help: usage, what a run does, each option's line from the table, the exit statuses.
std::string usageText();

} // namespace carrytune::cli
