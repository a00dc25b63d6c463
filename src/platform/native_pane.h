#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/math/qk_rect.h"

class NativeWindow;
struct QK_image;
struct rgb_color;

/// A piece of the desktop's own drawing that lies over part of a window's content.
/// A pane may be deleted inside its own callbacks, and may outlive its window.
class NativePane {
public:
    virtual ~NativePane() = default;
    /// In the window's coordinates.
    virtual void SetFrame(const QK_Rect& frame) = 0;
};

/// An OpenGL surface with depth, stencil and multisampling. Input passes through it to the window.
class GLPane : public NativePane {
public:
    /// Null when OpenGL does not work. `draw` is called with the context current.
    static std::unique_ptr<GLPane> Create(NativeWindow& window, const QK_Rect& frame, std::function<void()> draw);

    /// Also sets the viewport to the whole pane. False until the pane's window has been shown.
    virtual bool MakeCurrent() = 0;
    virtual void Invalidate() = 0;
    /// Draws a frame and copies it, top row first, into a 32-bit image, scaling it if the sizes differ.
    virtual bool ReadPixels(const QK_image& target) = 0;
};

/// A web page. The browser engine is loaded when the first one is made.
class WebPane : public NativePane {
public:
    /// Takes the paths of files dropped on the page and answers whether it accepts them.
    using DropHandler = std::function<bool(const std::vector<std::string>&)>;

    /// Null when the browser engine cannot be loaded.
    static std::unique_ptr<WebPane> Create(NativeWindow& window, const QK_Rect& frame, DropHandler drop);

    /// An address that is not valid loads nothing.
    virtual void Load(const std::string& address) = 0;
    virtual void AllowContextMenu(bool allow) = 0;
};

/// The desktop's text editor, with its input methods, clipboard and undo.
class NativeTextField : public NativePane {
public:
    enum Kind { kSingleLine, kPassword, kMultiLine };

    struct Options {
        Kind kind;
        QK_Rect frame;
        const rgb_color& background;
        const rgb_color& textColor;
        int fontSize;  ///< In points of the window.
        /// Hears Escape, Tab and, but for kMultiLine, Return. Command shortcuts that the editor has no use for go to
        /// the window as ordinary key events.
        std::function<void(int key, unsigned modifiers)> onKey;
    };

    /// The new field is empty and has the window's keyboard focus, which returns to the window when it goes.
    static std::unique_ptr<NativeTextField> Create(NativeWindow& window, const Options& options);
    /// Selects all text of the field that has the keyboard; false when none has.
    static bool SelectAllInFocusedField();

    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    /// Counts the changes to the text, the user's and SetText's. Reading the text copies it whole, so a field that
    /// waits for a change compares this instead.
    virtual uint64_t Edits() const = 0;
    virtual void SelectAll() = 0;
    virtual void TakeFocus() = 0;
};
