#include "library/xml_reply.h"

namespace {

void AppendEscaped(std::string& out, std::string_view value) {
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

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

XmlReply& XmlReply::Open(std::string_view name) {
    if (fText.empty())
        fText = R"(<?xml version="1.0" encoding="utf-8"?>)";
    CloseStartTag();
    fText += '<';
    fText += name;
    fOpen.emplace_back(name);
    fStartTagOpen = true;
    return *this;
}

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
    for (auto it = attributes.begin(); it != attributes.end() && it + 1 != attributes.end(); it += 2)
        Attr(*it, *(it + 1));
    return Close();
}

std::string XmlReply::Finish() {
    while (!fOpen.empty())
        Close();
    return std::move(fText);
}

bool CanWriteXml(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = lead <= 0xEF ? 2 : -1;
            c = lead & 0x0F;
        } else if (lead >= 0xC2) {
            extra = 1;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (extra < 0 || i + extra >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates.
        if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) || !IsXmlChar(c))
            return false;
        i += 1 + extra;
    }
    return true;
}
