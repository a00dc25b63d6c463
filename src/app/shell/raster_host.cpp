/*
 * Lets the raster library work with the program's windows, screens and input, by implementing its
 * host interface on top of Desktop, InputRecord and NativeWindow. The single host object keeps no
 * state of its own and passes each request on, converting coordinates, key codes and event kinds
 * on the way. Windows cross the interface as untyped pointers to NativeWindow. A
 * RasterHostInstallation starts the recording of input, makes the host known to the library and
 * withdraws it when destroyed.
 */
#include "app/shell/raster_host.h"

#include <string>
#include <utility>

#include "platform/desktop.h"
#include "platform/input_codes.h"
#include "platform/input_record.h"
#include "platform/native_cursor.h"
#include "platform/native_window.h"
#include "raster3d/pb_host.h"
#include "raster3d/pb_window.h"

namespace {

/// The library's virtual key codes of the keys that are not modifiers, with the keys they stand for.
constexpr std::pair<int, int> kVirtualKeys[] = {
    {0, 'a'},          {1, 's'},         {2, 'd'},
    {3, 'f'},          {4, 'h'},         {5, 'g'},
    {6, 'z'},          {7, 'x'},         {8, 'c'},
    {9, 'v'},          {11, 'b'},        {12, 'q'},
    {13, 'w'},         {14, 'e'},        {15, 'r'},
    {16, 'y'},         {17, 't'},        {18, '1'},
    {19, '2'},         {20, '3'},        {21, '4'},
    {22, '6'},         {23, '5'},        {24, '='},
    {25, '9'},         {26, '7'},        {27, '-'},
    {28, '8'},         {29, '0'},        {30, ']'},
    {31, 'o'},         {32, 'u'},        {33, '['},
    {34, 'i'},         {35, 'p'},        {37, 'l'},
    {38, 'j'},         {39, '\''},       {40, 'k'},
    {41, ';'},         {42, '\\'},       {43, ','},
    {44, '/'},         {45, 'n'},        {46, 'm'},
    {47, '.'},         {49, ' '},        {50, '`'},
    {36, KEY_RETURN},  {48, KEY_TAB},    {51, KEY_BACKSPACE},
    {53, KEY_ESCAPE},  {115, KEY_HOME},  {116, KEY_PAGEUP},
    {117, KEY_DELETE}, {119, KEY_END},   {121, KEY_PAGEDOWN},
    {123, KEY_LEFT},   {124, KEY_RIGHT}, {125, KEY_DOWN},
    {126, KEY_UP},     {122, KEY_F1},    {120, KEY_F2},
    {99, KEY_F3},      {118, KEY_F4},    {96, KEY_F5},
    {97, KEY_F6},      {98, KEY_F7},     {100, KEY_F8},
    {101, KEY_F9},     {109, KEY_F10},   {103, KEY_F11},
    {111, KEY_F12},
};

/// The modifiers among the virtual keys. Command is the Ctrl key, Option Alt, Control Super.
constexpr std::pair<int, unsigned> kModifierKeys[] = {
    {kPB_KeyCommand, MODIFIER_COMMAND},
    {kPB_KeyShift, MODIFIER_SHIFT},
    {kPB_KeyOption, MODIFIER_OPTION},
    {kPB_KeyControl, MODIFIER_CONTROL},
};

/// The library's kind of a recorded event: a press, release or drag of the left, right or another button.
int HostKind(const InputRecord::Event& event) {
    // When several bits are set, the right button wins over the third. A press or release with
    // neither of them counts as the left button's.
    const bool right = event.button & BUTTON_RIGHT, other = !right && (event.button & BUTTON_THIRD);
    switch (event.kind) {
        case InputRecord::Event::kPress:
            return right ? SPB_HostEvent::kRightDown : other ? SPB_HostEvent::kOtherDown : SPB_HostEvent::kLeftDown;
        case InputRecord::Event::kRelease:
            return right ? SPB_HostEvent::kRightUp : other ? SPB_HostEvent::kOtherUp : SPB_HostEvent::kLeftUp;
        case InputRecord::Event::kDrag:
            // For a drag the left button wins instead: with left and right held, a drag is a left
            // drag, though a press with both bits is a right press. A drag with neither counts as
            // another button's.
            return (event.button & BUTTON_LEFT) ? SPB_HostEvent::kLeftDragged
                   : right                      ? SPB_HostEvent::kRightDragged
                                                : SPB_HostEvent::kOtherDragged;
        case InputRecord::Event::kEnter: return SPB_HostEvent::kEntered;
        case InputRecord::Event::kExit: return SPB_HostEvent::kExited;
        case InputRecord::Event::kKeyDown: return SPB_HostEvent::kKeyDown;
        case InputRecord::Event::kKeyUp: return SPB_HostEvent::kKeyUp;
        // Any kind without a case of its own is reported as a movement of the mouse.
        default: return SPB_HostEvent::kMoved;
    }
}

// A desktop rectangle from 0 to 99 covers 100 pixels and becomes 0 to 100, so that right minus
// left is the width. Invalidate converts the other way.
CPB_Rect FromDesktop(const QK_Rect& r) {
    return {r.left, r.top, r.right + 1, r.bottom + 1};  // ours are inclusive
}

CPB_Point FromDesktop(QK_Point p) {
    return {p.x, p.y};
}

// The cast is unchecked. The pointer has to be one that started as a NativeWindow, such as
// KeyWindow returns, and must not be null.
NativeWindow& Of(void* window) {
    return *static_cast<NativeWindow*>(window);
}

class RasterHost final : public IPB_Host {
public:
    /// By the pixel's word: eight bits a channel in four bytes is 32, whether or not the desktop counts the
    /// unused byte.
    int ScreenDepth() override {
        switch (InputRecord::ScreenDepth()) {
            case 8: return 8;
            case 15:
            case 16: return 16;
            case 0:  // no screen yet: as without a desktop
            case 24:
            case 32: return 32;
            // Any other depth, such as 4, is reported as 0.
            default: return 0;
        }
    }
    int ScreenCount() override { return static_cast<int>(Desktop::Screens().size()); }
    CPB_Rect ScreenFrame(int index) override { return Screen(index, false); }
    CPB_Rect ScreenUsableFrame(int index) override { return Screen(index, true); }
    bool ScreenPixel(CPB_Point where, uint32_t* rgb) override {
        return InputRecord::ScreenPixel({where.x, where.y}, rgb);
    }

    CPB_Point MouseOnScreen() override { return FromDesktop(InputRecord::MouseOnScreen()); }
    // Translates the program's button flags into the library's bits: 1 for left, 2 for right, so
    // both together give 3. The third button is not reported.
    unsigned MouseButtons() override {
        const unsigned held = InputRecord::Buttons();
        return ((held & BUTTON_LEFT) ? 1u : 0u) | ((held & BUTTON_RIGHT) ? 2u : 0u);
    }
    bool KeyDown(int virtualKey) override {
        // Modifiers are looked up first, because their state comes from a mask and not from the
        // record of single keys.
        for (const auto& [code, modifier] : kModifierKeys)
            if (code == virtualKey)
                return InputRecord::Modifiers() & modifier;
        // The code 53, for example, asks for KEY_ESCAPE. A code in neither table, such as 10,
        // counts as not pressed.
        for (const auto& [code, key] : kVirtualKeys)
            if (code == virtualKey)
                return InputRecord::IsKeyDown(key);
        return false;
    }
    void WarpMouse(CPB_Point where) override { InputRecord::WarpMouse({where.x, where.y}); }
    void ShowCursor(bool shown) override { InputRecord::ShowCursor(shown); }
    void SetCursor(void* cursor) override {
        // The cursor is set on a window, so without a key window the request has no effect. The
        // pointer must be that of a NativeCursor.
        if (NativeWindow* window = NativeWindow::KeyWindow())
            window->SetCursor(static_cast<const NativeCursor*>(cursor));
    }
    void Beep() override { Desktop::Beep(); }
    float Pressure() override { return InputRecord::Pressure(); }

    // Null when no window is key. The methods below take such a pointer back, but do not test it
    // for null.
    void* KeyWindow() override { return NativeWindow::KeyWindow(); }
    CPB_Rect WindowFrame(void* window) override { return FromDesktop(Of(window).Frame()); }
    CPB_Point ContentOrigin(void* window) override { return FromDesktop(Of(window).ContentOrigin()); }
    // A size travels as a point: x is the width and y the height. No edge is involved, so nothing
    // is added or subtracted.
    CPB_Point ContentSize(void* window) override { return FromDesktop(Of(window).ContentSize()); }
    void MoveWindow(void* window, CPB_Point topLeft) override { Of(window).MoveFrameTo({topLeft.x, topLeft.y}); }
    void ResizeContent(void* window, CPB_Point size) override { Of(window).SetContentSize({size.x, size.y}); }
    void SetContentMinimum(void* window, CPB_Point size) override { Of(window).SetContentMinimum({size.x, size.y}); }
    CPB_Point ContentMinimum(void* window) override { return FromDesktop(Of(window).ContentMinimum()); }
    void ShowWindow(void* window, bool makeKey) override { Of(window).Show(makeKey); }
    void HideWindow(void* window) override { Of(window).Hide(); }
    void RaiseWindow(void* window) override { Of(window).Raise(); }
    void MakeKey(void* window) override { Of(window).MakeKey(); }
    bool IsWindowVisible(void* window) override { return Of(window).IsVisible(); }
    void SetWindowTitle(void* window, const char* utf8) override { Of(window).SetTitle(utf8); }
    std::string WindowTitle(void* window) override { return Of(window).Title(); }
    // Goes back to inclusive edges: 0 to 100 becomes 0 to 99. An empty area has to be dropped
    // first, since 10 to 10 would turn into 10 to 9, which is no rectangle.
    void Invalidate(void* window, const CPB_Rect& area) override {
        if (area.right > area.left && area.bottom > area.top)
            Of(window).Invalidate({area.left, area.top, area.right - 1, area.bottom - 1});
    }

    // Asking, discarding and taking share one filter, so an event reported as pending for a mask
    // is also one that TakeEvent accepts for it.
    bool EventPending(uint32_t mask) override { return InputRecord::Pending(Wanted(mask)); }
    void DiscardEvents(uint32_t mask) override { InputRecord::Discard(Wanted(mask)); }
    bool TakeEvent(uint32_t mask, bool wait, SPB_HostEvent* event) override {
        InputRecord::Event taken;
        // The pointer is tested first, so a call without a place for the event takes nothing off
        // the queue. When nothing is taken, the caller's event stays unchanged.
        if (!event || !InputRecord::Take(Wanted(mask), wait, &taken))
            return false;
        *event = {HostKind(taken), FromDesktop(taken.where), taken.window};
        // The event has been converted by the same HostKind that the filter used, so its kind is
        // always one of those in the mask.
        return true;
    }

private:
    /// The recorded events of the mask's kinds, each kind a bit: a left-button mask leaves the other buttons'
    /// events queued.
    static InputRecord::Wanted Wanted(uint32_t mask) {
        // The mask is captured by value, so the filter does not depend on the caller's variable.
        // An event of kind 3 passes if bit 3 is set, that is, if the mask contains 8. The kinds
        // have to stay below 32, the number of bits in the mask.
        return [mask](const InputRecord::Event& event) { return (mask >> HostKind(event)) & 1; };
    }

    static CPB_Rect Screen(int index, bool usable) {
        // The list is fetched anew for each call, so an index taken from an earlier ScreenCount
        // may no longer exist.
        const std::vector<Desktop::Screen> screens = Desktop::Screens();
        // An index out of range gives an empty rectangle instead of reading past the list.
        if (index < 0 || index >= static_cast<int>(screens.size()))
            return {};
        return FromDesktop(usable ? screens[index].usableFrame : screens[index].frame);
    }
};

// Has static lifetime, so the address given to the library does not depend on the life of an
// installation.
RasterHost gHost;

}  // namespace

RasterHostInstallation::RasterHostInstallation() {
    // Recording starts before the library learns of the host, so that its very first question
    // about input already finds the record running.
    InputRecord::Start();
    PB_SetHost(&gHost);
}

RasterHostInstallation::~RasterHostInstallation() {
    // The library has only one host at a time, so installations do not nest: the first one to end
    // withdraws the host for any other.
    PB_SetHost(nullptr);
}
