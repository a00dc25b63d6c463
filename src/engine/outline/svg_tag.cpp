/*
 * Cuts SVG text into tags, and a tag into its name and attributes, as views of the caller's text,
 * which must outlive them. TakeSvgTag advances `text`, so calling it in a loop walks the file;
 * SvgTag then splits what it hands out.
 */
#include "engine/outline/svg_tag.h"

#include <algorithm>
#include <utility>

#include "base/text/ascii.h"
#include "engine/outline/svg_scanner.h"

bool TakeSvgTag(std::string_view& text, std::string_view& tag) {
    TakeUntil(text, "<");
    // Comments and character data may hold any text, tags included.
    constexpr std::pair<std::string_view, std::string_view> kVerbatim[] = {{"!--", "-->"}, {"![CDATA[", "]]>"}};
    // Repeats because the "<" found after one comment may open another.
    for (auto skipped = kVerbatim; skipped != std::end(kVerbatim);) {
        skipped = std::ranges::find_if(kVerbatim, [&](const auto& pair) { return text.starts_with(pair.first); });
        if (skipped != std::end(kVerbatim)) {
            // Without an end mark `find` gives npos, and the minimum drops all the remaining text.
            text.remove_prefix(std::min(text.size(), text.find(skipped->second)));
            TakeUntil(text, "<");
        }
    }
    const size_t available = text.size();
    tag = TakeUntil(text, EqualsIgnoringCase(text.substr(0, 8), "!doctype") ? "[>" : ">");
    // Without a closing mark the tag takes everything left, so its size equals `available`; empty
    // text fails likewise, as 0 < 0.
    return tag.size() < available;
}

SvgTag::SvgTag(std::string_view text) {
    text = TrimAsciiSpace(text);
    if (text.starts_with('/')) {
        starts = false;
        text.remove_prefix(1);
    }
    // "/g" only ends, "g" only starts, and "g/" does both.
    ends = !starts || text.ends_with('/');
    name = TakeUntil(text, " \t\r\n/");
    while (true) {
        const std::string_view attribute = TrimAsciiSpace(TakeUntil(text, "="));
        const size_t quote = text.find_first_of("\"'");
        if (quote == text.npos)
            return;
        const std::string_view closingQuote = text.substr(quote, 1);
        text.remove_prefix(quote + 1);
        attributes.push_back({attribute, TakeUntil(text, closingQuote)});
    }
}

std::string_view SvgTag::Value(std::string_view attribute) const {
    const auto found = std::ranges::find(attributes, attribute, &Attribute::name);
    return found == attributes.end() ? std::string_view() : found->value;
}

float SvgTag::Number(std::string_view attribute) const {
    return SvgScanner(Value(attribute)).Number().value_or(0);
}
