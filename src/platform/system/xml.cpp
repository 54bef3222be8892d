// The XML reader on libexpat, refusing document types and entities.
#include "platform/system/xml.h"

#include <expat.h>

#include <memory>

namespace vk {

// Turns an XML text into a tree of XmlElement by feeding it to expat piece by piece. parseXml
// holds one State on its stack and hands it to the callbacks as user data: onStart, onText and
// onEnd build the tree along the path of open elements, while a refused declaration or a passed
// limit stops the parser with a reason kept in the State. parseXml throws that reason, or expat's
// own, as an XmlError, so a caller gets the complete root or an exception.
XmlError::XmlError(std::string source, int line, int column, std::string message)
    : std::runtime_error(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message),
      source_(std::move(source)),
      line_(line),
      column_(column),
      message_(std::move(message)) {}

// Looks at direct children only. The pointer leads into this element's vector, so it holds only
// while the tree lives and that vector is left alone.
const XmlElement* XmlElement::child(std::string_view n) const {
    for (auto& c : children)
        if (c.name == n) return &c;
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view n) const {
    std::vector<const XmlElement*> out;
    for (auto& c : children)
        if (c.name == n) out.push_back(&c);
    return out;
}

std::string XmlElement::childText(std::string_view n) const {
    const XmlElement* c = child(n);
    return c ? c->text : std::string();
}

const std::string* XmlElement::attribute(std::string_view n) const {
    for (auto& [k, v] : attributes)
        if (k == n) return &v;
    return nullptr;
}

namespace {

struct State {
    XML_Parser parser = nullptr;
    const XmlLimits* limits = nullptr;
    XmlElement root;
    bool haveRoot = false;
    std::vector<XmlElement*> open;  // the path from the root to the element being read
    size_t elements = 0;
    std::string failure;  // why we stopped the parser ourselves

    // The first reason is kept. XML_FALSE makes the stop final, so the running XML_Parse call
    // returns an error and parseXml reports the reason.
    void stop(std::string why) {
        if (failure.empty()) failure = std::move(why);
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* s = static_cast<State*>(data);
    if (!s->failure.empty()) return;
    if (++s->elements > s->limits->maxElements) return s->stop("more than " + std::to_string(s->limits->maxElements) + " elements");
    // Counts the open elements before this one joins them: with maxDepth 64 the 64th level sees 63
    // and passes, the 65th sees 64 and stops.
    if (static_cast<int>(s->open.size()) >= s->limits->maxDepth)
        return s->stop("elements nested more than " + std::to_string(s->limits->maxDepth) + " deep");
    XmlElement* e;
    if (s->open.empty()) {
        s->root = {};
        s->haveRoot = true;
        e = &s->root;
    } else {
        // Children are appended only to the innermost open element, so the
        // pointers of the open path stay valid.
        s->open.back()->children.emplace_back();
        e = &s->open.back()->children.back();
    }
    e->name = name;
    for (const XML_Char** a = attrs; a && a[0]; a += 2) e->attributes.emplace_back(a[0], a[1]);
    s->open.push_back(e);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto* s = static_cast<State*>(data);
    // An empty element refused by onStart can still get its end callback though nothing was pushed
    // for it, and pop_back on an empty path would be undefined.
    if (!s->open.empty()) s->open.pop_back();
}

void XMLCALL onText(void* data, const XML_Char* text, int len) {
    auto* s = static_cast<State*>(data);
    // expat may split one run of text over several calls, so each piece is appended; text on both
    // sides of a child is joined the same way.
    if (!s->open.empty() && len > 0) s->open.back()->text.append(text, static_cast<size_t>(len));
}

void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<State*>(data)->stop("document type declarations are not accepted");
}

void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
    static_cast<State*>(data)->stop("entity declarations are not accepted");
}

int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;  // never fetched
}

}  // namespace

XmlElement parseXml(std::string_view text, const std::string& source, const XmlLimits& limits) {
    if (text.size() > limits.maxBytes)
        throw XmlError(source, 0, 0, "larger than " + std::to_string(limits.maxBytes) + " bytes");
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                          &XML_ParserFree);
    if (!parser) throw XmlError(source, 0, 0, "the XML reader could not start");
    State s;
    s.parser = parser.get();
    s.limits = &limits;
    XML_SetUserData(parser.get(), &s);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetEntityDeclHandler(parser.get(), onEntityDecl);
    XML_SetExternalEntityRefHandler(parser.get(), onExternalEntity);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // Fed in pieces: expat takes an int length.
    constexpr size_t kPiece = 1u << 20;
    size_t at = 0;
    // A text of 2.5 MiB goes in as 1, 1 and 0.5 MiB, with last set on the third call, which lets
    // expat report unclosed elements. The check at the end gives an empty text its one final call
    // too.
    do {
        size_t n = std::min(kPiece, text.size() - at);
        bool last = at + n == text.size();
        if (XML_Parse(parser.get(), text.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            int line = static_cast<int>(XML_GetCurrentLineNumber(parser.get()));
            // expat counts lines from 1 but columns from 0.
            int column = static_cast<int>(XML_GetCurrentColumnNumber(parser.get())) + 1;
            // Our own reason goes first, since expat would only say that parsing was aborted.
            std::string why = !s.failure.empty() ? s.failure : XML_ErrorString(XML_GetErrorCode(parser.get()));
            throw XmlError(source, line, column, why);
        }
        at += n;
    } while (at < text.size());
    if (!s.haveRoot) throw XmlError(source, 1, 1, "no root element");
    // s.root is a member, so without the move the whole tree would be copied.
    return std::move(s.root);
}

}  // namespace vk
