/*
 * Writes elements into one string as the calls come in, with a stack of open names from which
 * Close takes the end tag. A start tag is left without its closing bracket until the next Open or
 * Close shows whether the element has children.
 */
#include "library/xml_reply.h"

namespace {

void AppendEscaped(std::string& out, std::string_view value) {
    // One pass over the input means that the ampersands of the escapes are not escaped again.
    for (const char c : value) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // Written as themselves, a reader would take these for blanks, and a name that holds one would no longer
            // name its file when the page sends it back.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
}

}  // namespace

XmlReply& XmlReply::Open(std::string_view name) {
    if (fText.empty())
        fText = R"(<?xml version="1.0" encoding="utf-8"?>)";
    // The parent's start tag must end before a child begins.
    CloseStartTag();
    fText += '<';
    fText += name;
    fOpen.emplace_back(name);
    fStartTagOpen = true;
    return *this;
}

// Call this right after Open or another Attr: it appends to the text's end, where the start tag
// must still be unfinished. Names are not escaped.
XmlReply& XmlReply::Attr(std::string_view name, std::string_view value) {
    fText += ' ';
    fText += name;
    fText += "=\"";
    AppendEscaped(fText, CanWriteXml(value) ? value : std::string_view());
    fText += '"';
    return *this;
}

void XmlReply::CloseStartTag() {
    if (fStartTagOpen)
        fText += '>';
    fStartTagOpen = false;
}

XmlReply& XmlReply::Close() {
    if (fOpen.empty())
        return *this;
    if (fStartTagOpen) {
        fText += "/>";
        fStartTagOpen = false;
    } else {
        fText += "</" + fOpen.back() + ">";
    }
    fOpen.pop_back();
    return *this;
}

XmlReply& XmlReply::Leaf(std::string_view name, std::initializer_list<std::string_view> attributes) {
    Open(name);
    // A last name without a value is left out.
    for (auto it = attributes.begin(); it != attributes.end() && it + 1 != attributes.end(); it += 2)
        Attr(*it, *(it + 1));
    return Close();
}

std::string XmlReply::Finish() {
    while (!fOpen.empty())
        Close();
    return std::move(fText);
}
