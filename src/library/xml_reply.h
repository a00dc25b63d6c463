#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text/xml_text.h"

/// Builds the body of a command reply: the declaration, then elements with attributes and no text, written in the
/// order they are added. Values are escaped, and one that `CanWriteXml` refuses is written empty, so that a reply
/// stays well-formed whatever a request brought; a caller that would rather leave out the whole element checks first.
class XmlReply {
public:
    /// Opens an element inside the innermost open one.
    XmlReply& Open(std::string_view name);
    XmlReply& Attr(std::string_view name, std::string_view value);
    /// Closes the innermost open element.
    XmlReply& Close();
    /// A childless element with attributes given as name, value, name, value...
    XmlReply& Leaf(std::string_view name, std::initializer_list<std::string_view> attributes);
    /// Closes what is still open and hands the text over.
    std::string Finish();

private:
    void CloseStartTag();

    std::string fText;
    std::vector<std::string> fOpen;
    bool fStartTagOpen = false;
};
