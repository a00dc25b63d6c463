/*
 * Writes a node and its subtree as text, either as JSON or as a readable dump for diagnostics.
 * Both forms gather their members in a Lines object and wrap them in braces. Groups recurse
 * through ChildrenText, which calls DescriptionWithIndent on the children with the same `json`
 * flag, so the form holds for the whole subtree. The JSON is built from the stored entries, while
 * the dump shows the effective key and modifiers.
 */
#include <cstdint>
#include <string>

#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding.h"

namespace {

// A negative count gives no tabs; passed on to std::string it would become a huge length.
QK_String Tabs(int count) {
    return std::string(std::max(count, 0), '\t');
}

QK_String Quoted(const QK_String& text) {
    constexpr unsigned char kFirstNonAscii = 0x80;
    QK_String quoted = "\"";
    for (const char character : text.View()) {
        // Unsigned, since a negative char would be taken for a control character below.
        const auto byte = static_cast<unsigned char>(character);
        // Such a byte alone is the name of a key, and no UTF-8.
        const bool stray = byte >= kFirstNonAscii && text.Length() == 1;
        if (byte < ' ' || byte == '"' || byte == '\\' || stray)
            quoted += QK_String::StringWithFormat("\\u%04X", byte);
        else
            quoted += character;
    }
    return quoted + '"';
}

/// The lines between the braces of one node.
class Lines {
public:
    // The indent is that of the braces; the lines stand one tab deeper.
    explicit Lines(int indent) : fIndent(Tabs(indent)) {}

    void Add(const QK_String& line) { fLines.Add(fIndent + '\t' + line); }
    void AddMember(const QK_String& name, const QK_String& json) { Add(Quoted(name) + ": " + json); }
    void AddText(const QK_String& name, const QK_String& text) { AddMember(name, Quoted(text)); }
    void AddFlag(const QK_String& name, bool flag) { AddMember(name, flag ? "true" : "false"); }
    // The separator goes between lines only, so JSON gets no comma after its last member.
    QK_String InBraces(const char* separator) const {
        return fIndent + "{\n" + QK_String::Join(fLines, separator) + '\n' + fIndent + '}';
    }

private:
    QK_String fIndent;
    QK_StringList fLines;
};

QK_String ChildrenText(const QK_KeyBinding& group, int indent, bool json) {
    QK_StringList children;
    // With a group at indent 0, its members stand at one tab, its children at two, and the closing
    // bracket at one again.
    for (const auto& child : group.fChildren)
        children.Add(child->DescriptionWithIndent(indent + 2, json));
    return "[\n" + QK_String::Join(children, ",\n") + (group.fChildren.empty() ? "" : "\n") + Tabs(indent + 1) + ']';
}

void AddEntries(Lines& lines, const QK_String& member, const QK_StringList& entries) {
    // An empty list still writes its member, with an empty text.
    if (entries.Count() == 0)
        lines.AddText(member, "");
    for (const QK_String& entry : entries) {
        const QK_String tag = entry.LeftTo(' ');
        const QK_String text = entry.RightAfterFirst(' ');
        const bool isEscape = text == kQuoteKeyName || text == kBackslashKeyName;
        // Under boundKey, the entry "EN a" gives "boundKey": "a", and "User b" gives
        // "boundKey_User": "b".
        lines.AddMember(tag == QK_KeyBinding::kBaseTag ? member : member + '_' + tag,
                        isEscape ? '"' + text + '"' : Quoted(text));
    }
}

QK_String JsonText(const QK_KeyBinding& node, int indent) {
    Lines lines(indent);
    if (node.fIsGroup) {
        lines.AddText("group_platform", QK_KeyBinding::PlatformString(node.fPlatform));
        lines.AddText("group_product", node.fProduct);
        lines.AddFlag("nodeTypeBranch", true);
        lines.AddText("groupNameKey", node.fGroupNameKey);
        lines.AddMember("Bindings", ChildrenText(node, indent, true));
    } else {
        AddEntries(lines, "modifiers", node.fModifierStrings);
        lines.AddText("actionDescriptionKey", node.fActionDescKey);
        AddEntries(lines, "boundKey", node.fKeyStrings);
        lines.AddText("platform", QK_KeyBinding::PlatformString(node.fPlatform));
        lines.AddText("product", node.fProduct);
        lines.AddFlag("readonly", node.fReadOnly);
        lines.AddFlag("nodeTypeBranch", false);
    }
    return lines.InBraces(",\n");
}

QK_String Address(const void* pointer) {
    // %jx expects a uintmax_t, so the address is widened to it whatever the size of a pointer.
    return QK_String::StringWithFormat("<0x%016jx>", static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(pointer)));
}

QK_String DiagnosticText(const QK_KeyBinding& node, int indent) {
    const auto yesOrNo = [](bool flag) { return QK_String(flag ? "YES" : "NO"); };
    Lines lines(indent);
    // std::to_string is needed, as a number added to a literal would only move its pointer.
    lines.Add("platform: " + std::to_string(node.fPlatform));
    lines.Add("product: " + node.fProduct);
    if (node.fIsGroup) {
        lines.Add("Group: " + node.fGroupName);
    } else {
        lines.Add("actionDescKey: " + node.fActionDescKey);
        lines.Add("actionDesc: " + node.fActionDesc);
        lines.Add("boundKey: '" + QK_KeyBinding::KeyCodeToKeyString(node.fKey) + '\'');
        lines.Add("modifiers: " + std::to_string(node.fModifiers));
        lines.Add("readonly: " + yesOrNo(node.fReadOnly));
        lines.Add("handler: " + Address(node.fHandler));
        lines.Add("message: " + std::to_string(node.fMessage));
        lines.Add("wantsKeyDown: " + yesOrNo(node.fWantsKeyDown));
        lines.Add("wantsKeyUp: " + yesOrNo(node.fWantsKeyUp));
    }
    lines.Add("Is supported: " + yesOrNo(node.Applies()));
    if (node.fIsGroup)
        lines.Add(ChildrenText(node, indent, false));
    // The heading needs an indent of its own; InBraces brings the one for the line after it.
    return Tabs(indent) + "QK_KeyBinding " + Address(&node) + " :\n" + lines.InBraces("\n");
}

}  // namespace

QK_String QK_KeyBinding::DescriptionWithIndent(int indent, bool json) const {
    return json ? JsonText(*this, indent) : DiagnosticText(*this, indent);
}
