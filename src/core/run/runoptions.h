#pragma once
// What a user may ask of a run beyond its playlist and destination. Every option is off by default: a run
// with the defaults does what a run has always done. Both programs fill it, the command line from its
// options, the window from its settings.

namespace carrytune {

struct RunOptions {
    // Read and resolve everything, print what a run would do, write nothing (see dryrun.h).
    bool dryRun = false;
    // Read each copy back from the device at the end and compare it with what was read from its source; a
    // copy that differs is removed and logged (see copyverifier.h).
    bool verify = false;
};

} // namespace carrytune
