/*
 * Turns each ordering key into a list of fields, lets a callback edit that list, and joins it into
 * text again.
 */
#include "engine/layer/group/layer_ordering.h"

#include <algorithm>

#include "engine/anim/anim_string.h"

constexpr char kSeparator = '|';

OrderingFields SplitOrdering(std::string_view text) {
    OrderingFields fields;
    while (!text.empty() && text.front() != kSeparator) {
        fields.push_back(text.substr(0, text.find(kSeparator)));
        // The last field may lack its separator: in "a|b", "b" would remove two characters where
        // one is left, so min stops at the end.
        text.remove_prefix(std::min(fields.back().size() + 1, text.size()));
    }
    return fields;
}

void EditOrdering(AnimString& channel, const std::function<void(OrderingFields&)>& edit) {
    channel.TransformValues([&](const QK_String& text) -> QK_String {
        const OrderingFields before = SplitOrdering(text.View());
        OrderingFields fields = before;
        edit(fields);
        // An untouched key keeps its exact text; joining "a||b" again would cut it to "a|".
        if (fields == before)
            return text;
        std::string joined;
        for (const std::string_view field : fields)
            joined.append(field).push_back(kSeparator);
        return joined;
    });
    channel.SetCurFrame(channel.CurFrame());
}
