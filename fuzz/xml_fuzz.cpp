// libFuzzer target: the XML layer (expat behind parseXml) on any bytes. Whatever the bytes, parsing must not
// crash, trip a sanitizer or take long, and every element it reports opened it reports closed when the text
// is well-formed.

#include "text/xmlparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class Counter : public carrytune::XmlHandler {
public:
    void startElement(std::string_view, const char* const* attributes) override {
        ++depth;
        for (const char* const* at = attributes; *at != nullptr; at += 2) {
            if (at[1] == nullptr) {
                std::abort(); // a name without its value
            }
        }
    }
    void endElement(std::string_view) override { --depth; }
    void characters(std::string_view) override {}
    long depth = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Counter counter;
    carrytune::StopCheck stop;
    const auto result =
        carrytune::parseXml(std::string_view(reinterpret_cast<const char*>(data), size), counter, stop);
    if (result == carrytune::XmlResult::WellFormed && counter.depth != 0) {
        std::abort();
    }
    return 0;
}
