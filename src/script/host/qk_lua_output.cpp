#include <tolua.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/thread/main_thread.h"
#include "gfx/image/qk_color_ops.h"
#include "script/host/qk_lua.h"

namespace {

enum class Tone { Message, Error };

/// Used on the main thread only.
QK_Lua::Console gConsole;

/// A text from a script may hold zero bytes. The streams take it whole, as Lua's own "print" writes it.
void WriteToStream(std::string_view text, Tone tone) {
    std::FILE* stream = tone == Tone::Error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

/// The console's lines are C texts, so a zero byte shows as Lua writes it in a string, and the rest follows it.
std::string ForConsole(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text)
        shown.append(c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1));
    return shown;
}

void WriteToConsole(std::string text, Tone tone) {
    if (!QK_IsMainThread()) {
        if (!PostToMainThread([text, tone] { WriteToConsole(text, tone); }))
            WriteToStream(text, tone);
    } else if (!gConsole) {
        WriteToStream(text, tone);
    } else if (tone == Tone::Error) {
        gConsole(ForConsole(text).c_str(),
                 QK_ColorOps::BlendColors(0.5f, QK_ColorOps::Text, QK_ColorOps::HighlightColor));
    } else {
        gConsole(ForConsole(text).c_str(), QK_ColorOps::Text);
    }
}

void WriteFromScript(std::string_view text, Tone tone) {
    if (QK_Lua::gSendOutputToStdout)
        WriteToStream(text, tone);
    else
        WriteToConsole(std::string(text), tone);
}

/// The text of a string or number at `index`, zero bytes and all.
std::string_view TextAt(lua_State* state, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return {text, length};
}

int QKi_LuaPrint(lua_State* state) {
    std::string line;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (lua_isstring(state, i))
            line.append(i > 1 ? "\t" : "").append(TextAt(state, i));
    }
    WriteFromScript(line, Tone::Message);
    return 0;
}

/// The place in a script that raised a value that is no text, which, unlike a text, carries no place of its own.
std::string PlaceOfRaise(lua_State* state) {
    // Raised with "error", level 1 is that function and the script's own code is the level above it.
    lua_Debug caller;
    const bool throughError =
        lua_getstack(state, 1, &caller) && lua_getinfo(state, "S", &caller) && *caller.what == 'C';
    luaL_where(state, throughError ? 2 : 1);
    std::string place(TextAt(state, -1));
    lua_pop(state, 1);
    return place;
}

/// Also the message handler of the calls that the program makes, so it gets what a script raised, whatever it is.
int QKi_LuaError(lua_State* state) {
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (lua_isstring(state, i))
            WriteFromScript(TextAt(state, i), Tone::Error);
        else
            WriteFromScript(PlaceOfRaise(state) + QK_Lua::ErrorText(state, i), Tone::Error);
    }
    return 0;
}

}  // namespace

QK_Lua::Console QK_Lua::SetConsole(Console console) {
    return std::exchange(gConsole, std::move(console));
}

void QK_Lua::PrintMessage(const char* text) {
    WriteFromScript(text ? text : "", Tone::Message);
}

void QK_Lua::PrintError(const char* text) {
    WriteFromScript(text ? text : "", Tone::Error);
}

std::string QK_Lua::ErrorText(lua_State* state, int index) {
    index = lua_absindex(state, index);
    if (lua_isstring(state, index))
        return std::string(TextAt(state, index));
    lua_checkstack(state, 2);
    if (luaL_getmetafield(state, index, "__tostring")) {
        lua_pushvalue(state, index);
        const bool described = lua_pcall(state, 1, 1, 0) == LUA_OK && lua_isstring(state, -1);
        std::string text = described ? std::string(TextAt(state, -1)) : std::string();
        lua_pop(state, 1);
        if (described)
            return text;
    }
    return std::string("(error object is a ") + luaL_typename(state, index) + " value)";
}

void QK_Lua::Alert(std::string_view text) {
    WriteFromScript(text, Tone::Error);
}

void QK_Lua::InstallOutput() {
    lua_register(fState, "print", QKi_LuaPrint);
    lua_register(fState, "_ALERT", QKi_LuaError);
}
