#pragma once

#include <string_view>
#include <vector>

/// Takes the text between the next "<" and its ">" off `text`, passing over comments. False when there is none.
/// A document type ends where its inner declarations begin, so that they come as tags of their own.
bool TakeSvgTag(std::string_view& text, std::string_view& tag);

/// An element's tag, cut into views of its text.
struct SvgTag {
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

    explicit SvgTag(std::string_view text);

    /// Empty when the attribute is absent.
    std::string_view Value(std::string_view attribute) const;
    /// 0 when the attribute is absent. Units are ignored.
    float Number(std::string_view attribute) const;

    std::string_view name;
    bool starts = true;  ///< Both hold for a self-closing tag.
    bool ends = false;
    std::vector<Attribute> attributes;
};
