#pragma once
// What a user may ask of a run beyond its playlist and destination. Every option is off by default: a run
// with the defaults does what a run has always done. Both programs fill it, the command line from its
// options, the window from its settings.

namespace carrytune {

struct RunOptions {
    // Read and resolve everything, print what a run would do, write nothing (see dryrun.h).
    bool dryRun = false;
};

} // namespace carrytune
