#include "text/xmlparser.h"

#include <algorithm>
#include <exception>
#include <expat.h>
#include <memory>
#include <new>
#include <type_traits>

namespace carrytune {
namespace {

// Between a namespace URI and a local name; a space can be in no XML name.
constexpr char namespaceSeparator = ' ';

// The text goes to expat in pieces of about this size, so expat's own buffer stays small.
constexpr std::size_t pieceSize = std::size_t{1} << 20;
// How far past a piece's end a ">" is looked for, to end the piece after a whole tag.
constexpr std::size_t tagSlack = std::size_t{1} << 20;
// The largest piece: XML_Parse takes an int length.
constexpr std::size_t largestPiece = std::size_t{1} << 30;

struct Context {
    XmlHandler& handler;
    XML_Parser parser;
    std::size_t events = 0;   // anything expat reported: shows that a piece completed a token
    std::exception_ptr error; // thrown by the handler; carried past expat's C frames, then thrown again
};

std::string_view localName(const XML_Char* name) {
    const std::string_view full(name);
    const auto separator = full.rfind(namespaceSeparator);
    return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

// Counts an event and tells the handler through tell, catching what it throws: no exception may cross expat.
template <typename Tell> void report(void* data, Tell tell) {
    auto& context = *static_cast<Context*>(data);
    ++context.events;
    try {
        tell(context.handler);
    } catch (...) {
        context.error = std::current_exception();
        XML_StopParser(context.parser, XML_FALSE);
    }
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    report(data, [&](XmlHandler& handler) { handler.startElement(localName(name), attributes); });
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    report(data, [&](XmlHandler& handler) { handler.endElement(localName(name)); });
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
    report(data, [&](XmlHandler& handler) {
        handler.characters(std::string_view(text, static_cast<std::size_t>(length)));
    });
}

void XMLCALL onComment(void* data, const XML_Char*) {
    report(data, [](XmlHandler&) {});
}

void XMLCALL onInstruction(void* data, const XML_Char*, const XML_Char*) {
    report(data, [](XmlHandler&) {});
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// Where the piece that starts at `at` ends: about `size` bytes on, just after a ">" when one is near, so that
// a tag is seldom cut in two (expat parses a token cut between pieces again from its start).
std::size_t pieceEnd(std::string_view text, std::size_t at, std::size_t size) {
    const std::size_t end = at + std::min(size, text.size() - at);
    if (end == text.size()) {
        return end;
    }
    const std::size_t limit = std::min({end + tagSlack, text.size(), at + largestPiece});
    const auto tagEnd = text.substr(0, limit).find('>', end);
    return tagEnd == std::string_view::npos ? end : tagEnd + 1;
}

} // namespace

XmlResult parseXml(std::string_view text, XmlHandler& handler, StopCheck& stop) {
    const Parser parser(XML_ParserCreateNS("UTF-8", namespaceSeparator));
    if (!parser) {
        throw std::bad_alloc();
    }
    Context context{handler, parser.get(), 0, nullptr};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onCharacters);
    XML_SetCommentHandler(parser.get(), onComment);
    XML_SetProcessingInstructionHandler(parser.get(), onInstruction);

    std::size_t at = 0;
    std::size_t size = pieceSize;
    do {
        const std::size_t end = pieceEnd(text, at, size);
        const std::size_t eventsBefore = context.events;
        const auto status =
            XML_Parse(parser.get(), text.data() + at, static_cast<int>(end - at), end == text.size());
        if (context.error) {
            std::rethrow_exception(context.error);
        }
        if (status != XML_STATUS_OK) {
            return XmlResult::NotWellFormed;
        }
        if (stop(end - at)) {
            return XmlResult::Stopped;
        }
        // A piece that completed nothing lies inside one huge token, which expat will parse again from its
        // start with the next piece: doubling the pieces keeps that work in proportion to the token.
        size = context.events == eventsBefore ? std::min(size * 2, largestPiece) : pieceSize;
        at = end;
    } while (at < text.size());
    return XmlResult::WellFormed;
}

} // namespace carrytune
