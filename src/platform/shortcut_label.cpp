/*
 * Puts the modifiers in a fixed order, whatever their bits, before the key's own name.
 */
#include "platform/shortcut_label.h"

#include "base/text/ascii.h"

std::string ShortcutLabel(int key, unsigned modifiers) {
    if (key == KEY_NONE)
        return {};
    std::string label;
    if (modifiers & MODIFIER_COMMAND)
        label += "Ctrl+";
    if (modifiers & MODIFIER_OPTION)
        label += "Alt+";
    if (modifiers & MODIFIER_SHIFT)
        label += "Shift+";
    // Codes of function keys count down from KEY_F1, so KEY_F1 - 3 reads "F4". Other keys are
    // taken as characters.
    if (const int number = FunctionKeyNumber(key))
        return label + 'F' + std::to_string(number);
    return label + ToAsciiUpper(static_cast<char>(key));
}
