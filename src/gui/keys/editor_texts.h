#pragma once

#include <initializer_list>

#include "base/text/app_strings.h"
#include "base/text/qk_string.h"

/// A localised text with the values in the places of its %s and %d. A translation is not trusted as a printf format.
inline QK_String FilledText(const char* keyAndDefault, std::initializer_list<QK_String> values) {
    std::string text = AppString(keyAndDefault);
    size_t from = 0;
    for (const QK_String& value : values) {
        const size_t place = std::min(text.find("%s", from), text.find("%d", from));
        if (place == std::string::npos)
            break;
        text.replace(place, 2, value.Std());
        from = place + value.Std().size();
    }
    return text;
}
