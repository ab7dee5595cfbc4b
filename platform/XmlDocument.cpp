// The tree is built from expat's callbacks; text outside the root element (whitespace) is not a
// node, as in the common document readers.
#include "platform/XmlDocument.h"

#include <expat.h>

namespace Platform {
namespace {

struct Builder {
    std::vector<XmlNode> top;
    std::vector<XmlNode*> open;  // the elements being read, innermost last

    // The list that the next node joins: the children of the innermost open element, or the top
    // level while no element is open.
    std::vector<XmlNode>& Siblings() { return open.empty() ? top : open.back()->children; }
    void Add(XmlNode node) { Siblings().push_back(std::move(node)); }
};

void OnDeclaration(void* data, const XML_Char*, const XML_Char*, int) {
    static_cast<Builder*>(data)->Add({XmlNode::Kind::Declaration, "xml", {}, {}});
}

void OnStart(void* data, const XML_Char* name, const XML_Char**) {
    auto& builder = *static_cast<Builder*>(data);
    builder.Add({XmlNode::Kind::Element, name, {}, {}});
    // The address is taken only after the node is in its final vector. The attributes expat passes
    // are not stored.
    builder.open.push_back(&builder.Siblings().back());
}

void OnEnd(void* data, const XML_Char*) {
    static_cast<Builder*>(data)->open.pop_back();
}

void OnText(void* data, const XML_Char* text, int length) {
    auto& builder = *static_cast<Builder*>(data);
    if (builder.open.empty()) return;
    std::vector<XmlNode>& siblings = builder.Siblings();
    // Expat may deliver one run of text in several calls. "a&amp;b" can arrive as "a", "&" and
    // "b", and joining them here leaves a single text node "a&b".
    if (!siblings.empty() && siblings.back().kind == XmlNode::Kind::Text) {
        siblings.back().text.append(text, static_cast<std::size_t>(length));
        return;
    }
    // Expat's text is not null-terminated, so the length must be passed.
    builder.Add({XmlNode::Kind::Text, {}, std::string(text, static_cast<std::size_t>(length)), {}});
}

void OnComment(void* data, const XML_Char* text) {
    static_cast<Builder*>(data)->Add({XmlNode::Kind::Comment, {}, text, {}});
}

void OnInstruction(void* data, const XML_Char* target, const XML_Char* text) {
    static_cast<Builder*>(data)->Add({XmlNode::Kind::ProcessingInstruction, target, text, {}});
}

}  // namespace

const XmlNode* XmlNode::ChildElement(std::string_view childName) const {
    for (const XmlNode& child : children) {
        // Looks at direct children only, not deeper.
        if (child.kind == Kind::Element && child.name == childName) return &child;
    }
    return nullptr;
}

std::string XmlNode::InnerText() const {
    if (kind == Kind::Text) return text;
    std::string all;
    for (const XmlNode& child : children) {
        // Comments and instructions add nothing: "<a>x<!--n--><b>y</b>z</a>" gives "xyz".
        if (child.kind == Kind::Text || child.kind == Kind::Element) all += child.InnerText();
    }
    return all;
}

// After a failure there are no nodes, not even those read before the error, but OuterXml still
// returns the text.
bool XmlDocument::LoadXml(std::string_view text) {
    nodes_.clear();
    error_.clear();
    source_ = std::string(text);
    Builder builder;
    // Only the innermost open element ever gains children, so the pointers to its ancestors
    // stay valid while the tree grows.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &builder);
    XML_SetXmlDeclHandler(parser, OnDeclaration);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetCommentHandler(parser, OnComment);
    XML_SetProcessingInstructionHandler(parser, OnInstruction);
    // XML_TRUE marks this as the last piece, so an element left open at the end is an error.
    const bool isParsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    if (!isParsed) {
        // The message and position belong to the parser, so they must be read before it is freed.
        error_ = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                 std::to_string(XML_GetCurrentColumnNumber(parser));
    }
    XML_ParserFree(parser);
    if (!isParsed) return false;
    nodes_ = std::move(builder.top);
    return true;
}

}  // namespace Platform
