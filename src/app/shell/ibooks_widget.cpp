#include "app/shell/ibooks_widget.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/shell/folder_copy.h"
#include "base/io/file_replacement.h"
#include "gui/window/qk_app.h"

namespace {

constexpr const char* kPropertyList = kWidgetOwnFiles[0];
constexpr const char* kPropertyTemplate = "ibookstemplateinfo.plist";

constexpr struct {
    const char* fResource;
    const char* fInBundle;
} kCopiedItems[] = {
    {"iBooksWidgetDefault.png", kWidgetOwnFiles[1]},
    {"iBooksWidgetDefault@2x.png", kWidgetOwnFiles[2]},
    // The web player's own files, which the HTML5 export copies too.
    {"pvplayer/img", "pvplayer/img"},
    {"pvplayer/panelvia.css", "pvplayer/panelvia.css"},
    {"pvplayer/panelvia.js", "pvplayer/panelvia.js"},
};

/// The length of the UTF-8 character at the start of `text` when XML may hold it, else 0.
size_t XmlCharacterLength(std::string_view text) {
    const auto byte = [text](size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() < length)
        return 0;
    char32_t code = lead & (0x7Fu >> length);
    for (size_t index = 1; index < length; ++index) {
        if ((byte(index) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(index) & 0x3F);
    }
    // The shortest code of each length; a longer form of a smaller one is no UTF-8.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool allowed = code >= kLeast[length] && code <= 0x10FFFF && !surrogate && code != 0xFFFE && code != 0xFFFF;
    return allowed ? length : 0;
}

/// A file's name may hold any bytes but the slash and NUL, and the property list must still be XML that others read:
/// each byte that does not begin a character XML may hold becomes U+FFFD.
QK_String XmlText(std::string_view text) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string result;
    while (!text.empty()) {
        const size_t length = XmlCharacterLength(text);
        result += length == 0 ? kReplacement : text.substr(0, length);
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return result;
}

/// Sets a text in the top dictionary of an XML property list. False when there is no such dictionary.
bool SetProperty(std::string& list, const std::string& key, const QK_String& value) {
    const std::string keyElement = "<key>" + key + "</key>";
    const std::string entry = keyElement + "\n\t<string>" + XmlText(value.Std()).EscapeXML().Std() + "</string>";
    constexpr std::string_view kValueEnd = "</string>";
    const size_t start = list.find(keyElement);
    const size_t valueEnd = list.find(kValueEnd, start);
    const size_t dictionaryEnd = list.rfind("</dict>");
    if (valueEnd != list.npos)
        list.replace(start, valueEnd + kValueEnd.size() - start, entry);
    else if (dictionaryEnd != list.npos)
        list.insert(dictionaryEnd, "\t" + entry + "\n");
    return dictionaryEnd != list.npos;
}

QK_String MissingResource(const char* name) {
    return QK_String("MainBundle does not contain ") + name;
}

// Each step gives the empty text, or else what went wrong.

QK_String WriteProperties(const QK_Path& folder, const QK_String& name) {
    std::string list;
    if (!ReadFileContents(QK_App::ResourceDir().Child(kPropertyTemplate), &list))
        return MissingResource(kPropertyTemplate);
    if (!SetProperty(list, "CFBundleDisplayName", name) || !SetProperty(list, "CFBundleName", name) ||
        !SetProperty(list, "CFBundleIdentifier", "com.norvale.widget." + name))
        return "ibooksinfo.plist cannot be converted to a dictionary";
    return ReplaceFileContents(folder.Child(kPropertyList), list) ? "" : "Can't write info.plist to widget";
}

QK_String CopyResources(const QK_Path& folder) {
    for (const auto& [resource, inBundle] : kCopiedItems) {
        const QK_Path source = QK_App::ResourceDir().Child(resource);
        const QK_Path target = folder.Child(inBundle);
        if (!source.ItemExists())
            return MissingResource(resource);
        if (!target.Parent().CreateDirs() || !CopyItem(source, target))
            return QK_String("Error in copyItemAtPath ") + inBundle;
    }
    return {};
}

}  // namespace

bool MakeIBooksWidget(const QK_Path& folder, const char* name, QK_String* problem) {
    *problem = WriteProperties(folder, QK_String(name).LeftToLast('.'));
    if (problem->IsEmpty())
        *problem = CopyResources(folder);
    if (!problem->IsEmpty())
        std::fprintf(stderr, "iBooksWidgetMaker - %s\n", problem->Buffer());
    return problem->IsEmpty();
}

bool IsIBooksWidget(const QK_Path& folder) {
    return folder.Child(kPropertyList).FileExists();
}
