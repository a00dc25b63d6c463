/*
 * Translates keys, modifiers and platforms between codes and the words of the binding file, and
 * finds the localised name of a group. Modifiers and platforms share two helpers driven by tables:
 * WordsFor writes the words and BitsFor reads them back. Keys are handled apart, as a single
 * character, an escape name or the name of a function key.
 */
#include <span>

#include "base/text/app_strings.h"
#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding.h"

namespace {

constexpr const char* kFunctionKeyPrefix = "QK_KEY_F";

struct Word {
    const char* text;
    unsigned bits;
};

// In the order in which they are written.
constexpr Word kModifierWords[] = {{"alt", MODIFIER_OPTION}, {"shift", MODIFIER_SHIFT}, {"cmd-ctrl", MODIFIER_COMMAND}};
constexpr Word kPlatformWords[] = {{"mac", PLATFORM_MAC},
                                   {"win", PLATFORM_WIN32 | PLATFORM_WIN64},
                                   {"win32", PLATFORM_WIN32},
                                   {"win64", PLATFORM_WIN64},
                                   {"linux", PLATFORM_LINUX}};

QK_StringList WordsFor(unsigned bits, std::span<const Word> table) {
    QK_StringList words;
    for (const Word& word : table) {
        // A word needs its full set of bits, and takes them away from the words after it. So 12
        // gives "win" and not "win win32 win64", while 4 alone gives "win32". "win" must therefore
        // stay ahead of those two in the table.
        if ((bits & word.bits) == word.bits) {
            words.Add(word.text);
            bits &= ~word.bits;
        }
    }
    return words;
}

unsigned BitsFor(const QK_StringList& words, std::span<const Word> table) {
    unsigned bits = 0;
    // Unknown words add nothing, and order and repeats do not matter.
    for (const Word& word : table)
        bits |= words.Contains(word.text) ? word.bits : 0;
    return bits;
}

}  // namespace

QK_String QK_KeyBinding::PlatformString(unsigned platform) {
    return QK_String::Join(WordsFor(platform, kPlatformWords), " ");
}

unsigned QK_KeyBinding::PlatformFromString(const QK_String& words) {
    const QK_StringList list = words.Split(" ");
    // "All" overrides other words beside it.
    return list.Contains("All") ? 0 : BitsFor(list, kPlatformWords);
}

QK_String QK_KeyBinding::ModifiersToModifiersString(unsigned modifiers) {
    return QK_String::Join(WordsFor(modifiers, kModifierWords), " ");
}

unsigned QK_KeyBinding::ModifiersStringToModifiers(const QK_String& words) {
    return BitsFor(words.Split(" "), kModifierWords);
}

QK_String QK_KeyBinding::KeyCodeToKeyString(int key) {
    if (key == '"' || key == '\\')
        return key == '"' ? kQuoteKeyName : kBackslashKeyName;
    if (const int number = FunctionKeyNumber(key))
        return QK_String::StringWithFormat("%s%d", kFunctionKeyPrefix, number);
    const char name[] = {static_cast<char>(key), '\0'};
    return name;
}

int QK_KeyBinding::KeyStringToKeyCode(const QK_String& name) {
    // The cast through signed char gives the byte 0xE4 the code -28 whether plain char is signed
    // or not.
    if (name.Length() == 1)
        return LowerCaseKey(static_cast<signed char>(name.GetAt(0)));
    if (name == kQuoteKeyName || name == kBackslashKeyName)
        return name == kQuoteKeyName ? '"' : '\\';
    // The codes of the function keys fall from F1 to F20, hence the countdown.
    for (int key = KEY_F1; key >= KEY_F20 && name.BeginsWith(kFunctionKeyPrefix); --key) {
        if (name == KeyCodeToKeyString(key))
            return key;
    }
    // An empty or unknown name means no key.
    return 0;
}

QK_String GroupNameForKey(const QK_String& nameKey) {
    // From "[TOOLGROUP]/Tools/Line=Line" only "/Tools/Line" is looked up.
    return AppStringFromKey(nameKey.BeginsWith(kToolGroupPrefix) ? nameKey.RightAfterFirst(']').LeftToLast('=')
                                                                 : nameKey);
}
