#include <tolua.h>

#include <cstdio>
#include <string>
#include <utility>

#include "base/thread/main_thread.h"
#include "gfx/image/qk_color_ops.h"
#include "script/host/qk_lua.h"

namespace {

enum class Tone { Message, Error };

/// Used on the main thread only.
QK_Lua::Console gConsole;

void WriteToStream(const char* text, Tone tone) {
    std::FILE* stream = tone == Tone::Error ? stderr : stdout;
    std::fprintf(stream, "%s\n", text);
    std::fflush(stream);
}

void WriteToConsole(const std::string& text, Tone tone) {
    if (!QK_IsMainThread()) {
        if (!PostToMainThread([text, tone] { WriteToConsole(text, tone); }))
            WriteToStream(text.c_str(), tone);
    } else if (!gConsole) {
        WriteToStream(text.c_str(), tone);
    } else if (tone == Tone::Error) {
        gConsole(text.c_str(), QK_ColorOps::BlendColors(0.5f, QK_ColorOps::Text, QK_ColorOps::HighlightColor));
    } else {
        gConsole(text.c_str(), QK_ColorOps::Text);
    }
}

void WriteFromScript(const char* text, Tone tone) {
    if (QK_Lua::gSendOutputToStdout)
        WriteToStream(text, tone);
    else
        WriteToConsole(text, tone);
}

int QKi_LuaPrint(lua_State* state) {
    std::string line;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (lua_isstring(state, i))
            line.append(i > 1 ? "\t" : "").append(lua_tostring(state, i));
    }
    WriteFromScript(line.c_str(), Tone::Message);
    return 0;
}

int QKi_LuaError(lua_State* state) {
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (lua_isstring(state, i))
            WriteFromScript(lua_tostring(state, i), Tone::Error);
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

void QK_Lua::Alert(const char* text) {
    WriteFromScript(text, Tone::Error);
}

void QK_Lua::InstallOutput() {
    lua_register(fState, "print", QKi_LuaPrint);
    lua_register(fState, "_ALERT", QKi_LuaError);
}
