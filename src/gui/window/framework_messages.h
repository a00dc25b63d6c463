#pragma once

// The message codes that the framework itself sends or gives a meaning to. Key codes, modifier bits and mouse buttons
// are in platform/input_codes.h.

enum : int {
    MSG_INNER_CONTROL = -1000,  ///< From the first control inside a composite one.
    MSG_SECOND_INNER_CONTROL = -1001,
    MSG_TIMER = -1004,  ///< An object's own timer.
    MSG_SECOND_TIMER = -1005,
    MSG_OK = -1006,
    MSG_CANCEL = -1007,
    MSG_QUIT = -1009,  ///< This and the next two come from the application's menu.
    MSG_ABOUT = -1010,
    MSG_PREFERENCES = -1011,
    MSG_VERTICAL_SCROLL = -1012,
    MSG_HORIZONTAL_SCROLL = -1013,
    MSG_UNCHECK_RADIO = -1014,
    MSG_INPUT_DEVICE = -1015,     ///< A frame of touches; see QK_Multitouch.
    MSG_OPEN_FILE = 3111,         ///< To the main window, with "path".
    MSG_SELECT_ALL = 3147,        ///< As a menu command it goes first to the text being edited.
    MSG_WEB_FILE_DROP = 1000000,  ///< From a web view; its keys are the paths.
};

/// Posted through QK_NotificationCenter.
enum : int {
    NOTIFY_DIALOG_CLOSED = -100993,         ///< "Dialog"
    NOTIFY_WINDOW_SHOWN = -100990,          ///< "Window"
    NOTIFY_WINDOW_HIDDEN = -100989,         ///< "Window"; also when it is being deleted.
    NOTIFY_WINDOW_TITLE_CHANGED = -100988,  ///< "Window"
    NOTIFY_TOUCH_DEVICES_CHANGED = -100987,
    NOTIFY_WINDOW_ACTIVATION = -100986,  ///< "Window" and "Activate"
    NOTIFY_MENU_COMMAND = -100984,       ///< "Completed": false before the command, true after it.
    NOTIFY_WEB_WINDOW_CLOSED = -100983,  ///< "Wnd"
    NOTIFY_MODAL_STATE_CHANGED = -100981,
    NOTIFY_KEY_BINDINGS_CHANGED = -100975,
};
