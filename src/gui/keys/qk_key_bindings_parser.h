#pragma once

#include <memory>
#include <optional>

#include "gui/keys/qk_key_binding.h"
#include "portable/nano/json_parser.h"

/// Reads the text of one file of shortcuts into a tree.
class QKKeyBindingsParser : public nano::json_parser {
public:
    /// The nodes apply as they do to this product, on this platform.
    explicit QKKeyBindingsParser(const char* product);

    /// False also for JSON that is no tree of bindings.
    bool parse(const char* text, std::size_t length) override;
    std::unique_ptr<QK_KeyBinding> TakeRoot() { return std::move(fRoot); }
    int Version() const { return fVersion; }

    void start_handler(const char* element) override;
    void data_handler(std::size_t length, const char* text) override;
    void end_handler(const char* element) override;
    void start_array_handler(const char*) override { ++fArrayDepth; }
    void end_array_handler(const char*) override;

private:
    /// Each makes the node if this is its first member. There is no group where none can be placed.
    QK_KeyBinding* CurrentGroup();
    QK_KeyBinding& CurrentAction();

    void TakeMember(const QK_String& name, const QK_String& value);
    void TakeGroupMember(const QK_String& name, const QK_String& value);
    void TakeScope(QK_KeyBinding& node, bool isPlatform, const QK_String& value) const;
    void TakeEntry(QK_StringList QK_KeyBinding::*entries, const QK_String& name, const QK_String& value);
    void AttachAction();
    void EndObject();
    void finish_bindings(QK_KeyBinding& node) const;

    QK_String fProduct;
    QK_String fLanguage;
    int fVersion = 0;
    bool fMalformed = false;

    QK_String fMember;
    std::optional<QK_String> fValue;  ///< Its fragments so far.
    int fArrayDepth = 0;
    bool fArrayEnded = false;
    std::unique_ptr<QK_KeyBinding> fRoot;
    QK_KeyBinding::List fOpenGroups;
    QK_KeyBinding* fAction = nullptr;
    std::unique_ptr<QK_KeyBinding> fLooseAction;  ///< Owns fAction until that is attached.
};
