#include "engine/outline/svg_structure.h"

#include <vector>

#include "engine/outline/svg_frame.h"
#include "engine/outline/svg_tag.h"

namespace {

bool IsSvgElement(std::string_view name) {
    return name == "svg" || name.ends_with(":svg");
}

/// UTF-16 that neither a byte order mark nor a declaration announces reads here as its characters with zero bytes
/// between them; no reader of XML takes it.
bool IsUnannouncedUtf16(std::string_view text) {
    const size_t open = text.find('<');
    return open != text.npos &&
           ((open > 0 && text[open - 1] == '\0') || (open + 1 < text.size() && text[open + 1] == '\0'));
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
            else
                result.frame = SvgDrawingFrame(tag);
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
