// The XML reader: a small document tree read with expat: the top-level nodes in order (the declaration,
// comments, processing instructions, the root element), and below them elements and text.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct XmlNode {
    enum class Kind { Declaration, Element, Text, Comment, ProcessingInstruction };
    Kind kind = Kind::Element;
    std::string name;  // an element's or instruction's name
    std::string text;  // a text node's or comment's content
    std::vector<XmlNode> children;

    // The first child element of that exact name; null when there is none.
    const XmlNode* ChildElement(std::string_view childName) const;
    // The text of every text node below, in document order.
    std::string InnerText() const;
};

class XmlDocument {
public:
    // Replaces the content; false (and the error's message) when the text is not well-formed.
    bool LoadXml(std::string_view text);
    const std::string& Error() const { return error_; }
    const std::vector<XmlNode>& ChildNodes() const { return nodes_; }
    // The text it was loaded from, as the log shows a loaded feed.
    const std::string& OuterXml() const { return source_; }

private:
    std::vector<XmlNode> nodes_;
    std::string error_;
    std::string source_;
};

}  // namespace Platform
