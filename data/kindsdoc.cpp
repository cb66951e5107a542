// carrytune-kinds-doc roff|mime: what the install says about the kinds of playlist, made from the core's
// table of kinds, so that the manual and the desktop entry list exactly the kinds the programs read.
//   roff  the manual's list of kinds, one ".TP" item each: the extensions, then how entries are read;
//   mime  the desktop entry's MIME types, each followed by ";".

#include "playlist/playlistkind.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void printRoff() {
    const auto kinds = carrytune::playlistKinds();
    for (const auto& kind : kinds) {
        std::string extensions;
        for (std::size_t i = 0; i < kind.extensions.size(); ++i) {
            extensions += (i == 0 ? "" : " \", \" ") + std::string(kind.extensions[i]);
        }
        std::printf(".TP\n%s %s\n%s%s\n", kind.extensions.size() == 1 ? ".B" : ".BR", extensions.c_str(),
                    std::string(kind.manual).c_str(), &kind == &kinds.back() ? "." : ";");
    }
}

void printMime() {
    for (const auto& kind : carrytune::playlistKinds()) {
        std::fputs(std::string(kind.mimeTypes).c_str(), stdout);
    }
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc == 2 ? argv[1] : "";
    if (what == "roff") {
        printRoff();
    } else if (what == "mime") {
        printMime();
    } else {
        std::fputs("usage: carrytune-kinds-doc roff|mime\n", stderr);
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
