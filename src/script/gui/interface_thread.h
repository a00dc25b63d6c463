#pragma once

#include <stdexcept>

#include "base/thread/main_thread.h"
#include "gui/window/qk_app.h"

/// Layer scripts also run on render threads, where no window can be made. The binder turns the exception into a Lua
/// error.
inline void RequireInterfaceThread() {
    if (!QK_App::gApp || !QK_IsMainThread())
        throw std::runtime_error("the user interface cannot be used from here");
}
