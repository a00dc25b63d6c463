/*
 * Builds a tree of key bindings from the events of a streaming JSON parser. A member's text is
 * gathered between its start and end events, then routed by name to the group or the action being
 * read. Open groups form a stack that is compared with the array depth, while an action stays
 * loose until its nodeTypeBranch member attaches it to the innermost open group. Structural
 * trouble only sets fMalformed, which parse checks at the end, before it resolves the nodes' keys.
 */
#include "gui/keys/qk_key_bindings_parser.h"

#include <utility>

#include "base/text/app_strings.h"
#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding_manager.h"

namespace {

/// The tree is walked by recursion.
constexpr size_t kMaxDepth = 64;

}  // namespace

QKKeyBindingsParser::QKKeyBindingsParser(const char* product) : fProduct(product), fLanguage(AppLocale()) {
    init();
}

bool QKKeyBindingsParser::parse(const char* text, std::size_t length) {
    // The base class calls the handlers below while it reads, so the tree can be judged only
    // afterwards. Nothing clears fMalformed, so a parser that has met a malformed tree refuses
    // later texts too.
    if (!json_parser::parse(text, length) || fMalformed || !fRoot)
        return false;
    finish_bindings(*fRoot);
    return true;
}

void QKKeyBindingsParser::finish_bindings(QK_KeyBinding& node) const {
    // Waits for the end of the parse, because a node's keys and modifiers come as separate
    // members, in whatever order the file has them.
    node.fIsCustom = node.GetBinding(node.fKey, node.fModifiers, false, fLanguage);
    for (const auto& child : node.fChildren)
        finish_bindings(*child);
}

// Events

void QKKeyBindingsParser::start_handler(const char* element) {
    fMember = element;
    fValue.reset();
}

void QKKeyBindingsParser::data_handler(std::size_t length, const char* text) {
    if (fMember.IsEmpty())
        return;
    // A call without text still makes a value, so that end_handler can tell an empty member from
    // one that never had any text.
    if (!fValue)
        fValue.emplace();
    if (length > 0)
        fValue->Append(text, length);
}

void QKKeyBindingsParser::end_handler(const char* element) {
    // Clearing the name makes data_handler skip text until the next member starts.
    const QK_String member = std::exchange(fMember, QK_String());
    if (const std::optional<QK_String> value = std::exchange(fValue, std::nullopt))
        TakeMember(member, *value);
    else if (*element == '\0')
        EndObject();
}

void QKKeyBindingsParser::end_array_handler(const char*) {
    --fArrayDepth;
    fArrayEnded = true;
}

// The tree

QK_KeyBinding* QKKeyBindingsParser::CurrentGroup() {
    // The root opens at array depth 0. Inside its array the depth is 1: with one group open, a
    // group member starts a child, and with two open it belongs to that child. At least one group
    // member must therefore come before the group's own array.
    if (fArrayDepth < std::ssize(fOpenGroups) && !fOpenGroups.empty())
        return fOpenGroups.back();
    // Refuses a second root and a 65th nested group, which also bounds the recursion in
    // finish_bindings.
    if ((fRoot && fOpenGroups.empty()) || fOpenGroups.size() >= kMaxDepth) {
        fMalformed = true;
        return nullptr;
    }
    auto group = std::make_unique<QK_KeyBinding>(true);
    QK_KeyBinding* made = group.get();
    if (fRoot)
        fOpenGroups.back()->AddChild(std::move(group));
    else
        fRoot = std::move(group);
    return fOpenGroups.emplace_back(made);
}

QK_KeyBinding& QKKeyBindingsParser::CurrentAction() {
    if (!fAction) {
        fLooseAction = std::make_unique<QK_KeyBinding>(false);
        fAction = fLooseAction.get();
    }
    return *fAction;
}

void QKKeyBindingsParser::AttachAction() {
    CurrentAction();
    // Without a loose action the current one is attached already. After attaching, fAction still
    // points to the node, so later members of the same object reach it.
    if (fOpenGroups.empty() || !fLooseAction)
        fMalformed = true;
    else
        fOpenGroups.back()->AddChild(std::move(fLooseAction));
}

/// An object that had an array was a group.
void QKKeyBindingsParser::EndObject() {
    fAction = nullptr;
    fLooseAction.reset();
    // Inner objects end before their array does, so the first object to end after an array is the
    // one that held it.
    if (!std::exchange(fArrayEnded, false))
        return;
    if (fOpenGroups.empty())
        fMalformed = true;
    else
        fOpenGroups.pop_back();
}

// Members

void QKKeyBindingsParser::TakeScope(QK_KeyBinding& node, bool isPlatform, const QK_String& value) const {
    if (isPlatform) {
        node.fPlatform = QK_KeyBinding::PlatformFromString(value);
        node.SetIsSupportedPlatform(QK_KeyBindingManager::DetectPlatform());
    } else {
        node.fProduct = value;
        node.SetIsSupportedProduct(fProduct);
    }
}

void QKKeyBindingsParser::TakeGroupMember(const QK_String& name, const QK_String& value) {
    QK_KeyBinding* group = CurrentGroup();
    if (group && name == "groupNameKey") {
        group->fGroupNameKey = value;
        group->fGroupName = GroupNameForKey(value);
    } else if (group) {
        TakeScope(*group, name == "group_platform", value);
    }
}

void QKKeyBindingsParser::TakeEntry(QK_StringList QK_KeyBinding::*entries, const QK_String& name,
                                    const QK_String& value) {
    // "boundKey_mac" with the value "A" is stored as "mac A"; a plain "boundKey" gets the base
    // tag.
    const QK_String tag = name.Contains("_") ? name.RightAfterFirst('_') : QK_String(QK_KeyBinding::kBaseTag);
    QK_StringList& list = CurrentAction().*entries;
    // The user's empty entry is a shortcut that has been taken away.
    if (!value.IsEmpty() || tag == QK_KeyBinding::kUserTag)
        list.Add(tag + ' ' + value);
}

void QKKeyBindingsParser::TakeMember(const QK_String& name, const QK_String& value) {
    if (name == "group_platform" || name == "group_product" || name == "groupNameKey") {
        TakeGroupMember(name, value);
    } else if (name == "platform" || name == "product") {
        TakeScope(CurrentAction(), name == "platform", value);
    } else if (name == "boundKey" || name.BeginsWith("boundKey_")) {
        TakeEntry(&QK_KeyBinding::fKeyStrings, name, value);
    } else if (name == "modifiers" || name.BeginsWith("modifiers_")) {
        TakeEntry(&QK_KeyBinding::fModifierStrings, name, value);
    } else if (name == "actionDescriptionKey") {
        CurrentAction().fActionDescKey = value;
        if (!value.BeginsWith(kToolActionPrefix))
            CurrentAction().fActionDesc = AppStringFromKey(value);
    } else if (name == "readonly") {
        CurrentAction().fReadOnly = value == "true";
    } else if (name == "nodeTypeBranch" && value != "true") {
        AttachAction();
    } else if (name == "Version") {
        fVersion = value.AsInt();
    }
}
