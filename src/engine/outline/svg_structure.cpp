#include "engine/outline/svg_structure.h"

#include <algorithm>
#include <vector>

#include "engine/outline/svg_frame.h"
#include "engine/outline/svg_tag.h"

namespace {

bool IsSvgElement(std::string_view name) {
    return name == "svg" || name.ends_with(":svg");
}

/// What XML lets come before its first tag: white space, after a byte order mark of UTF-8.
std::string_view BeforeTheFirstTag(std::string_view text) {
    using namespace std::string_view_literals;
    if (text.starts_with("\xEF\xBB\xBF"sv))
        text.remove_prefix(3);
    return text.substr(0, text.find('<'));
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// UTF-16 that neither a byte order mark nor a declaration announces reads here as its characters with zero bytes
/// between them; no reader of XML takes it. Only white space and zero bytes come before its first "<": a "<" in a
/// picture's bytes that a zero byte follows makes no UTF-16 of the picture.
bool IsUnannouncedUtf16(std::string_view text) {
    const size_t open = text.find('<');
    const std::string_view before = BeforeTheFirstTag(text);
    return open != text.npos && std::ranges::all_of(before, [](char c) { return c == '\0' || IsXmlSpace(c); }) &&
           ((open > 0 && text[open - 1] == '\0') || (open + 1 < text.size() && text[open + 1] == '\0'));
}

/// Anything else before the first tag, such as the bytes of a picture given a drawing's name, is no XML, which no
/// reader of XML takes.
bool HasTextBeforeTheFirstTag(std::string_view text) {
    return !std::ranges::all_of(BeforeTheFirstTag(text), IsXmlSpace);
}

}  // namespace

SvgStructure CheckSvgStructure(std::string_view text) {
    SvgStructure result;
    std::vector<std::string_view> open;
    bool rootDone = false;
    std::string_view tagText;
    if (IsUnannouncedUtf16(text)) {
        result.fault =
            "The SVG file cannot be read: it is in UTF-16, which it must announce with a byte order mark or "
            "an XML declaration.";
        return result;
    }
    if (HasTextBeforeTheFirstTag(text)) {
        result.fault = "The file is not an SVG drawing: it does not begin as XML does.";
        return result;
    }
    while (result.fault.empty() && TakeSvgTag(text, tagText)) {
        if (tagText.starts_with('!') || tagText.starts_with('?'))
            continue;
        const SvgTag tag(tagText);
        if (tag.starts && open.empty()) {
            if (rootDone)
                result.fault = "The SVG file holds more than one drawing.";
            else if (!IsSvgElement(tag.name))
                result.fault =
                    "The file is not an SVG drawing: its first element is \"" + std::string(tag.name) + "\".";
            else {
                result.frame = SvgDrawingFrame(tag);
                result.unitsPerPixel = SvgUnitsPerPixel(tag);
            }
        }
        if (tag.starts && !tag.ends)
            open.push_back(tag.name);
        if (!tag.starts) {
            if (open.empty() || open.back() != tag.name) {
                result.fault = "The SVG file is damaged: it closes \"" + std::string(tag.name) + "\" where " +
                               (open.empty() ? "nothing" : "\"" + std::string(open.back()) + "\"") + " is open.";
            } else {
                open.pop_back();
            }
        }
        rootDone = rootDone || (open.empty() && tag.ends);
    }
    if (!result.fault.empty())
        return result;
    if (!tagText.empty() || !open.empty())
        result.fault = "The SVG file is cut short: it ends before its drawing does.";
    else if (!rootDone)
        result.fault = "The file is not an SVG drawing: it holds no \"svg\" element.";
    return result;
}
