#include "script/binder/lua_reference.h"

#include <charconv>
#include <map>

#include "script/binder/lua_member.h"

namespace {

std::string NumberText(double number) {
    char text[32];
    return {text, std::to_chars(text, std::end(text), float(number), std::chars_format::fixed).ptr};
}

std::string TypeText(const LuaSlot& slot) {
    constexpr std::string_view kReadOnly = "const ";
    switch (slot.kind) {
        case LuaKind::Integer: return "integer";
        case LuaKind::Number: return "number";
        case LuaKind::Boolean: return "boolean";
        case LuaKind::Text: return "string";
        case LuaKind::Object:
            return slot.type + (std::string_view(slot.type).starts_with(kReadOnly) ? kReadOnly.size() : 0);
        case LuaKind::Address: return "userdata";
        case LuaKind::Table: return "table";
        default: return "any";
    }
}

std::string DefaultText(const LuaDefault& value) {
    switch (value.kind) {
        case LuaKind::Boolean: return value.number != 0 ? "true" : "false";
        case LuaKind::Number: return NumberText(value.number);
        case LuaKind::Text: return '"' + std::string(value.text) + '"';
        default: return "nil";
    }
}

void AppendItem(std::string& list, const std::string& item) {
    list += (list.empty() ? "" : ", ") + item;
}

std::string SignatureText(const LuaForm& form, bool takesSelf) {
    std::string parameters;
    std::string results;
    for (const LuaSlot& slot : form.results)
        AppendItem(results, TypeText(slot));
    const std::size_t required = form.parameters.size() - form.defaults.size();
    for (std::size_t i = takesSelf; i < form.parameters.size(); ++i) {
        const LuaSlot& slot = form.parameters[i];
        AppendItem(parameters, TypeText(slot));
        if (i >= required)
            parameters += " = " + DefaultText(form.defaults[i - required]);
        else if (slot.acceptsNull)
            parameters += " or nil";
        if (slot.isInOut)
            AppendItem(results, TypeText(slot));
    }
    return '(' + parameters + ')' + (results.empty() ? "" : " -> " + results);
}

std::string LinesOf(const LuaMember& member) {
    if (member.role == LuaRole::Constant)
        return "- `" + member.name + " = " + NumberText(member.value) + "`\n";
    if (member.role == LuaRole::Field || member.role == LuaRole::ClassField) {
        return "- `." + member.name + ": " + TypeText(member.forms[0].results[0]) + '`' +
               (member.role == LuaRole::ClassField ? ", on the class" : "") +
               (member.forms.size() == 1 ? ", read-only" : "") + '\n';
    }
    std::string lines;
    for (const LuaForm& form : member.forms) {
        lines += std::string(member.role == LuaRole::Function ? "- `" : "- `:") + member.name +
                 SignatureText(form, member.role == LuaRole::Method) + '`' +
                 (member.role == LuaRole::ClassFunction ? ", on the class\n" : "\n");
    }
    return lines;
}

}  // namespace

std::string LuaReference(lua_State* state) {
    std::map<std::string, std::string> sections;
    for (const LuaMember* member : LuaCatalog(state)) {
        if (member->role == LuaRole::Class) {
            const std::string path = member->scope + (member->scope.empty() ? "" : ".") + member->name;
            sections[path] += std::string("Type `") + member->type + '`' +
                              (member->base ? std::string(", derived from `") + member->base + '`' : "") + ".\n\n";
        } else if (member->role != LuaRole::Module) {
            sections[member->scope] += LinesOf(*member);
        }
    }

    std::string text;
    for (const auto& [path, lines] : sections)
        text += "\n### " + (path.empty() ? "Globals" : path) + "\n\n" + lines;
    return text;
}
