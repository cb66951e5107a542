#pragma once
// Expected failures, the one shape the core answers them in: Expected<T> holds a T, or a Failure that says
// what failed (kind), the system's error number where there is one (error), and the text a user reads (text).
// Exceptions are left for what no caller expects (out of memory). The system-call seam (fs/syscalls.h)
// keeps the system's own -1 and errno.
//
//     Expected<std::string> read = readFileWithin(...);
//     if (!read) { log(read.error().text); }          // "No such file or directory"

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace carrytune {

struct Failure {
    enum class Kind {
        System,        // a system call failed: error is its errno, text the system's words for it
        Stopped,       // a stop was asked for; nothing to report beyond that
        NoSuchFile,    // the path names nothing, or nothing that is a file
        NotAFolder,    // the path names nothing, or nothing that is a folder
        UnknownKind,   // a playlist of no kind the program reads
        TooLarge,      // larger than the program will read
        SourceChanged, // a file changed while it was copied
        NameRefused,   // the destination's file system does not allow a name
        Other,         // anything else, said in text
    };

    Kind kind = Kind::Other;
    int error = 0;    // errno, or 0
    std::string text; // what a user reads

    // A failed system call: its errno and the system's text for it ("No space left on device").
    static Failure system(int error);
    // The same with a text of the caller's ("could not keep the modification time: Input/output error").
    static Failure system(int error, std::string text);
    static Failure stopped();
    static Failure of(Kind kind, std::string text, int error = 0) { return {kind, error, std::move(text)}; }

    bool isStop() const { return kind == Kind::Stopped; }
};

template <typename T = void> using Expected = tl::expected<T, Failure>;

// The failure as an Expected's error: `return fail(Failure::system(errno));`.
inline tl::unexpected<Failure> fail(Failure failure) {
    return tl::unexpected<Failure>(std::move(failure));
}

} // namespace carrytune
