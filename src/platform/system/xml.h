#pragma once
// XML documents read as untrusted input (version lists from the web, stored
// copies of them): a tree of elements with their attributes and text.
//
// The reader is Debian's libexpat, held to what such lists need: no
// document type declaration is accepted (so no DTD is loaded and no entity
// is declared or expanded; only the five predefined entities and character
// references are read), no namespace processing (a prefixed name stays as
// written), the text is taken as UTF-8 whatever its declaration says (the
// serialiser of the lists' origin declares UTF-16 over text that arrives as
// UTF-8), and sizes are bounded. Anything else is an `XmlError` naming the
// source, line and column; nothing is returned from a failed read.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

class XmlError : public std::runtime_error {
public:
    XmlError(std::string source, int line, int column, std::string message);
    const std::string& source() const { return source_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& message() const { return message_; }

private:
    std::string source_;
    int line_, column_;
    std::string message_;
};

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::string text;  // the element's own character data, joined, whitespace kept
    std::vector<XmlElement> children;

    // The first child of that name, nullptr when none.
    const XmlElement* child(std::string_view childName) const;
    std::vector<const XmlElement*> childrenNamed(std::string_view childName) const;
    // The text of the first child of that name, "" when none.
    std::string childText(std::string_view childName) const;
    const std::string* attribute(std::string_view attributeName) const;
};

struct XmlLimits {
    size_t maxBytes = 16u * 1024u * 1024u;
    int maxDepth = 64;
    size_t maxElements = 200000;
};

// The document's root element. Throws XmlError.
XmlElement parseXml(std::string_view text, const std::string& source, const XmlLimits& limits = {});

}  // namespace vk
