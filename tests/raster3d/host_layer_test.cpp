/*
 * Exercises the library's host layer: its counted global record, thread slots, string helpers,
 * resource handle table, file specs, and the window, screen and input calls that go through an
 * IPB_Host. A fake desktop stands in for the real one. While it is installed, library calls land
 * on its plain fields, so a test sets those fields or queues events, calls the library and reads
 * the fields back. Both the host and the global record are process-wide state. Each test therefore
 * has to leave them as it found them, because some tests begin by expecting that there is neither.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/support/pb_memory.h"
#include "raster3d/pb_file_spec.h"
#include "raster3d/pb_host.h"
#include "raster3d/pb_initialize.h"
#include "raster3d/pb_utilities.h"
#include "raster3d/pb_window.h"
#include "tests/support/temp_dir.h"

namespace {

/// A desktop of two screens and windows that are plain records, with a queue of events a test puts in.
class FakeHost : public IPB_Host {
public:
    // The address of one of these records is the window handle a test gives the library. It comes
    // back as a void* that the methods below cast without a check, so only a Window may be passed
    // while this host is installed.
    struct Window {
        CPB_Point origin{100, 50};  ///< of the content
        CPB_Point size{300, 200};
        int decoration = 20;  ///< a title bar above the content
        CPB_Point minimum;
        bool visible = false;
        std::string title;
    };

    // Installs the object on construction and keeps the host it displaced, which the destructor
    // puts back. Fakes must therefore be destroyed in reverse order of creation, as locals are.
    FakeHost() { previous = PB_SetHost(this); }
    ~FakeHost() override { PB_SetHost(previous); }

    int ScreenDepth() override { return 16; }
    int ScreenCount() override { return 2; }
    CPB_Rect ScreenFrame(int i) override { return i == 0 ? CPB_Rect{0, 0, 1920, 1080} : CPB_Rect{1920, 0, 3200, 1024}; }
    // The 30 rows taken off the top stand for a desktop bar. They are where the 30 in the later
    // expectations comes from.
    CPB_Rect ScreenUsableFrame(int i) override {
        CPB_Rect r = ScreenFrame(i);
        r.top += 30;
        return r;
    }
    bool ScreenPixel(CPB_Point, uint32_t* rgb) override {
        *rgb = 0xFF8001;
        return true;
    }
    CPB_Point MouseOnScreen() override { return mouse; }
    unsigned MouseButtons() override { return buttons; }
    bool KeyDown(int key) override { return keys[key]; }
    void WarpMouse(CPB_Point where) override { mouse = where; }
    void ShowCursor(bool shown) override { shown ? ++shows : ++hides; }
    void SetCursor(void*) override {}
    void Beep() override {}
    float Pressure() override { return 0.5f; }
    void* KeyWindow() override { return key; }
    // The frame includes the title bar, which lies above the content origin. A default window has
    // its content at (100, 50), 300 x 200, so its frame is {100, 30, 400, 250}.
    CPB_Rect WindowFrame(void* w) override {
        const Window& win = *static_cast<Window*>(w);
        return {win.origin.x, win.origin.y - win.decoration, win.origin.x + win.size.x, win.origin.y + win.size.y};
    }
    CPB_Point ContentOrigin(void* w) override { return static_cast<Window*>(w)->origin; }
    CPB_Point ContentSize(void* w) override { return static_cast<Window*>(w)->size; }
    // The point is the corner of the frame, not of the content, so the origin goes lower by the
    // decoration. WindowFrame then reports exactly the top left that was asked for.
    void MoveWindow(void* w, CPB_Point topLeft) override {
        Window& win = *static_cast<Window*>(w);
        win.origin = {topLeft.x, topLeft.y + win.decoration};
    }
    void ResizeContent(void* w, CPB_Point size) override { static_cast<Window*>(w)->size = size; }
    void SetContentMinimum(void* w, CPB_Point size) override { static_cast<Window*>(w)->minimum = size; }
    CPB_Point ContentMinimum(void* w) override { return static_cast<Window*>(w)->minimum; }
    void ShowWindow(void* w, bool makeKey) override {
        static_cast<Window*>(w)->visible = true;
        if (makeKey)
            key = w;
    }
    void HideWindow(void* w) override { static_cast<Window*>(w)->visible = false; }
    void RaiseWindow(void*) override {}
    void MakeKey(void* w) override { key = w; }
    bool IsWindowVisible(void* w) override { return static_cast<Window*>(w)->visible; }
    void SetWindowTitle(void* w, const char* utf8) override { static_cast<Window*>(w)->title = utf8; }
    std::string WindowTitle(void* w) override { return static_cast<Window*>(w)->title; }
    void Invalidate(void*, const CPB_Rect&) override { ++invalidations; }
    // A mask has one bit per event kind, at the position given by the kind's value. DiscardEvents
    // and TakeEvent read it the same way.
    bool EventPending(uint32_t mask) override {
        for (const SPB_HostEvent& e : events)
            if (mask & (1u << e.kind))
                return true;
        return false;
    }
    void DiscardEvents(uint32_t mask) override {
        std::erase_if(events, [&](auto& e) { return mask & (1u << e.kind); });
    }
    /// A mouse event moves the mouse to its place. Waiting with nothing queued, the button goes up.
    bool TakeEvent(uint32_t mask, bool wait, SPB_HostEvent* event) override {
        // Takes the oldest event that matches. Events of other kinds ahead of it stay queued in
        // their order.
        for (auto i = events.begin(); i != events.end(); ++i)
            if (mask & (1u << i->kind)) {
                *event = *i;
                // The event was copied out first because erasing invalidates the iterator. From
                // here on only the copy may be read.
                events.erase(i);
                // Other kinds must not move the mouse: a key event in these tests carries an empty
                // position, which would throw the mouse to (0, 0).
                if (kPB_MouseEvents & (1u << event->kind))
                    mouse = event->where;
                return true;
            }
        // Keeps a loop that waits for the button's release from running forever. The resize cases
        // queue drags but no kLeftUp, so the button goes up here.
        if (wait)
            buttons = 0;
        return false;
    }

    IPB_Host* previous = nullptr;
    CPB_Point mouse{500, 400};
    unsigned buttons = 0;
    bool keys[kPB_VirtualKeys] = {};
    void* key = nullptr;
    int shows = 0, hides = 0, invalidations = 0;
    std::deque<SPB_HostEvent> events;
};

/// The library's globals for the length of a test.
struct Globals {
    // Pairs one create with one destroy, so the reference is given back even when a failed ASSERT
    // leaves the test early.
    Globals() { EXPECT_TRUE(PB_Create(0)); }
    ~Globals() { EXPECT_TRUE(PB_Destroy()); }
};

// These are at namespace scope because the busy procedure is a lambda without captures and cannot
// reach a test's locals. gBusyInner starts as true so that a later false proves the procedure ran
// and stored it.
int gBusyCalls = 0;
bool gBusyInner = true;

}  // namespace

// Follows the reference count through 1, 2 and 3 and back. The second creator's budget of 1000000
// and its busy procedure are ignored, since the record already exists.
TEST(HostLayer, GlobalsAreCountedAndTheFirstCreatorsSettingsStay) {
    EXPECT_EQ(CPB_Globals::Get_(), nullptr);
    EXPECT_FALSE(DuravovaRovova_Initialized());
    EXPECT_FALSE(PB_Setup_BusyProc(nullptr));
    EXPECT_EQ(PB_TlsAllocated(), 0u);
    EXPECT_FALSE(DuravovaRovova_Destroy());

    ASSERT_TRUE(DuravovaRovova_Create());
    ASSERT_TRUE(CPB_InitializePB::Create(
        1000000, [](unsigned long) { return true; }, [] {}));
    EXPECT_EQ(CPB_Globals::Get_()->mPurgeBudget, 0u);
    EXPECT_EQ(CPB_Globals::Get_()->mBusyProc, nullptr);
    CPB_GlobalsData other;
    // With a record already in place, attaching another only adds a reference to the current one.
    // The count goes to 3 and the offered record keeps its 0.
    EXPECT_TRUE(CPB_Globals::Attach(&other));
    EXPECT_EQ(CPB_Globals::Get_()->mRefCount, 3u);
    EXPECT_EQ(other.mRefCount, 0u);

    // The allocator counts its blocks in the record.
    const int64_t before = CPB_Globals::Get_()->mBytesAllocated;
    void* block = PB_PtrAlloc(100, 0);
    // A lower bound, so that the allocator may count bookkeeping bytes on top of the 100
    // requested.
    EXPECT_GE(CPB_Globals::Get_()->mBytesAllocated, before + 100);
    PB_PtrFree(block);

    // Three references need three destroys. The record is still there after the second, and a
    // fourth call reports failure.
    EXPECT_TRUE(DuravovaRovova_Destroy());
    EXPECT_TRUE(DuravovaRovova_Destroy());
    EXPECT_TRUE(DuravovaRovova_Initialized());
    EXPECT_TRUE(DuravovaRovova_Destroy());
    EXPECT_FALSE(DuravovaRovova_Destroy());

    // A record that a caller attaches stays the caller's.
    EXPECT_TRUE(CPB_Globals::Attach(&other));
    EXPECT_EQ(CPB_Globals::Get_(), &other);
    // Detaches the record before the test returns. It is a local, and the global pointer must not
    // outlive it.
    EXPECT_TRUE(CPB_Globals::Destroy());
    EXPECT_EQ(CPB_Globals::Get_(), nullptr);
}

TEST(HostLayer, ThreadSlotsAndTheBusyProcedure) {
    const Globals globals;
    int value = 0;
    // A slot can be allocated only once until it is freed, and index 32 is refused. A slot that
    // was not allocated, such as 6, takes no value.
    EXPECT_TRUE(PB_TlsAlloc(5));
    EXPECT_FALSE(PB_TlsAlloc(5));
    EXPECT_FALSE(PB_TlsAlloc(32));
    EXPECT_FALSE(PB_TlsSetValue(6, &value));
    EXPECT_TRUE(PB_TlsSetValue(5, &value));
    EXPECT_EQ(PB_TlsGetValue(5), &value);
    EXPECT_EQ(PB_TlsGetValue(32), nullptr);
    // The result is a number of slots, not a bit mask: slot 5 alone gives 1.
    EXPECT_EQ(PB_TlsAllocated(), 1u);
    EXPECT_TRUE(PB_TlsFree(5));
    EXPECT_FALSE(PB_TlsFree(5));
    EXPECT_EQ(PB_TlsGetValue(5), nullptr);

    gBusyCalls = 0;
    // The procedure calls back into PB_CallBusyProc. The inner call must be refused with false,
    // otherwise it would recurse without end; the count of 1 shows it did not run again.
    ASSERT_TRUE(PB_Setup_BusyProc([] {
        ++gBusyCalls;
        gBusyInner = PB_CallBusyProc();
    }));
    EXPECT_TRUE(PB_CallBusyProc());
    EXPECT_EQ(gBusyCalls, 1);
    EXPECT_FALSE(gBusyInner);
}

TEST(HostLayer, StringsAndChecksum) {
    EXPECT_EQ(PB_Checksum("", 0), 0u);
    // The figures fit a sum in which each item is added together with its index from zero: (97 +
    // 0) + (98 + 1) + (99 + 2) = 297. Eight zero bytes count as two four-byte items and give 0 + 1
    // = 1.
    EXPECT_EQ(PB_Checksum("abc", 3), 297u);
    EXPECT_EQ(PB_Checksum("\0\0\0\0", 4), 0u);
    EXPECT_EQ(PB_Checksum("\0\0\0\0\0\0\0\0", 8), 1u);
    EXPECT_EQ(PB_Checksum("\xFF", 1), 0xFFFFFFFFu);  // the trailing bytes are signed

    unsigned char pascal[300];
    // The filler makes it visible when a byte past the result is written.
    std::memset(pascal, 0xEE, sizeof pascal);
    // The room of 4 includes the length byte, so three characters fit and pascal[4] keeps its
    // filler.
    EXPECT_TRUE(PB_CToPString("hello", pascal, 4));
    EXPECT_EQ(pascal[0], 3);
    EXPECT_EQ(std::memcmp(pascal + 1, "hel", 3), 0);
    EXPECT_EQ(pascal[4], 0xEE);
    // A Pascal string holds at most 255 characters, whatever room there is; no room at all writes nothing.
    const std::string longText(400, 'x');
    EXPECT_TRUE(PB_CToPString(longText.c_str(), pascal, 300));
    EXPECT_EQ(pascal[0], 255);
    // The length byte and 255 characters fill indexes 0 to 255, so 256 is the first byte that must
    // stay untouched.
    EXPECT_EQ(pascal[256], 0xEE);
    pascal[0] = 9;
    EXPECT_FALSE(PB_CToPString("abc", pascal, 0));
    EXPECT_FALSE(PB_CToPString("abc", pascal, -5));
    EXPECT_EQ(pascal[0], 9);

    char text[4];
    const unsigned char source[] = {5, 'w', 'o', 'r', 'l', 'd'};
    // Here the room includes the terminator, so three of the five letters are copied.
    EXPECT_TRUE(PB_PToCString(source, text, 4));
    EXPECT_STREQ(text, "wor");
    EXPECT_FALSE(PB_PToCString(source, nullptr, 4));
    // A null argument gives 0, the same result as equal strings, so callers cannot tell the two
    // apart by it.
    EXPECT_EQ(PB_strcmp(nullptr, "a"), 0);
    EXPECT_EQ(PB_strlen(nullptr), 0u);
    char mixed[] = "MiXeD";
    EXPECT_TRUE(PB_toupper(mixed));
    EXPECT_STREQ(mixed, "MIXED");
}

TEST(HostLayer, ResourceHandlesStayCompact) {
    EXPECT_FALSE(PB_RezAddHandle(&gBusyCalls, 1, nullptr));  // no globals
    const Globals globals;
    CPB_FileSpec spec;
    spec.BuildTempFileSpec();
    int bundles[3];
    EXPECT_EQ(PB_RezCreateUniqueID(), kPB_FirstUniqueRezID);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PB_RezAddHandle(&bundles[i], i + 1, &spec));
    // An ID already in the table is refused, but the same handle may be entered again under a
    // different ID, as the next line does.
    EXPECT_FALSE(PB_RezAddHandle(&bundles[0], 1, &spec));
    EXPECT_TRUE(PB_RezAddHandle(&bundles[0], kPB_FirstUniqueRezID, &spec));
    EXPECT_EQ(PB_RezCreateUniqueID(), kPB_FirstUniqueRezID + 1);
    EXPECT_TRUE(PB_RezRemoveHandle(kPB_FirstUniqueRezID));
    // Removing an entry from the middle closes the gap: 1, 2, 3 becomes 1, 3, and the freed place
    // at index 2 reads as ID 0.
    EXPECT_TRUE(PB_RezRemoveHandle(2));
    EXPECT_FALSE(PB_RezRemoveHandle(2));
    const CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    EXPECT_EQ(os->mRezHandles[0].mID, 1);
    EXPECT_EQ(os->mRezHandles[1].mID, 3);
    EXPECT_EQ(os->mRezHandles[2].mID, 0);
    EXPECT_EQ(PB_RezGetLastHandle(nullptr), &bundles[2]);
    CPB_FileSpec out;
    EXPECT_TRUE(PB_RezGetFileSpecFromID(3, &out));
    EXPECT_TRUE(out.Equal(spec));
    EXPECT_TRUE(PB_RezRemoveHandle(3));
    // Null here does not mean that the table is empty: ID 1 is still registered, as the next check
    // shows.
    EXPECT_EQ(PB_RezGetLastHandle(nullptr), nullptr);
    EXPECT_FALSE(PB_RezStackEmpty());
    PB_RezRemoveHandle(1);
    EXPECT_TRUE(PB_RezStackEmpty());
}

TEST(HostLayer, FileSpecsFollowPaths) {
    const TempDir dir;
    // Resolves symbolic links in the temporary folder's path, so that the path strings compared
    // below have one spelling.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    std::filesystem::create_directory(folder + "/inner");
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    std::ofstream(folder + "/inner/a.txt") << "a";
    std::ofstream(folder + "/b.txt") << "b";

    // The cast makes the argument a null C string, for which the constructor is expected to give a
    // valid spec.
    CPB_FileSpec temp(static_cast<const char*>(nullptr));
    EXPECT_TRUE(temp.mValid);
    CPB_FileSpec spec((folder + "/inner/a.txt").c_str());
    ASSERT_TRUE(spec.mValid);
    CPB_FileSpec::SFileSpecComponents parts;
    ASSERT_TRUE(spec.GetComponents(&parts));
    EXPECT_STREQ(parts.mName, "a.txt");
    EXPECT_EQ(std::string(parts.mFolder), folder + "/inner");

    // Neither a name with "::" in it nor one of a file that does not exist is accepted, and both
    // failures leave the path as it was.
    EXPECT_FALSE(spec.ChangeFileName("x::y"));
    EXPECT_FALSE(spec.ChangeFileName("missing.txt"));
    EXPECT_EQ(std::string(spec.FullPathName()), folder + "/inner/a.txt");
    EXPECT_TRUE(spec.ChangeFolderName("b.txt") == false);
    // This has to come before the change of name, because b.txt lies in the outer folder and not
    // in inner.
    EXPECT_TRUE(spec.MoveUpOneFolder());
    EXPECT_TRUE(spec.ChangeFileName("b.txt"));
    char name[6];
    // Five letters and the terminator need exactly 6 bytes; the same name fails with 5.
    EXPECT_TRUE(spec.GetFileName(name, 6));
    EXPECT_STREQ(name, "b.txt");
    // A name that does not fit is a failure, and leaves the buffer as it was.
    std::memset(name, 'q', sizeof name);
    EXPECT_FALSE(spec.GetFileName(name, 5));
    EXPECT_EQ(name[0], 'q');

    // A path to a missing file in an existing folder creates the file. If the folder is missing
    // too, the spec is invalid.
    CPB_FileSpec created((folder + "/new.bin").c_str());
    EXPECT_TRUE(created.mValid);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/new.bin"));
    CPB_FileSpec nowhere((folder + "/no/such/file").c_str());
    EXPECT_FALSE(nowhere.mValid);
    CPB_FileSpec root("/");
    EXPECT_FALSE(root.MoveUpOneFolder());
    CPB_FileSpec top("/tmp");
    ASSERT_TRUE(top.GetComponents(&parts));
    // For an entry directly under the root, the folder part is empty and not "/".
    EXPECT_STREQ(parts.mFolder, "");
}

// Pins the answers given when no host is installed: queries about input and screens fail or report
// nothing, while depth and pressure fall back to 32 and 1.0.
TEST(HostLayer, WithoutAHostTheDesktopIsQuiet) {
    ASSERT_EQ(PB_GetHost(), nullptr);
    EXPECT_EQ(PB_GetScreenDepth(), 32);
    int r, g, b;
    EXPECT_EQ(PB_GetScreenDepthShift(r, g, b), 32);
    EXPECT_EQ(r, 8);
    EXPECT_FALSE(PB_KeyDown(kPB_KeyShift));
    EXPECT_FALSE(PB_MouseDown(0));
    EXPECT_FALSE(PB_AnyMessagesPending());
    EXPECT_FALSE(PB_GetScreenPixel(1, 1, r, g, b));
    CPB_Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(PB_GetScreenClientRect(&rect));
    EXPECT_FALSE(PB_ForceRectIntoNearestMonitor(&rect, nullptr));
    EXPECT_EQ(PB_GetFocusWindow(), nullptr);
    EXPECT_FLOAT_EQ(PB_GetTabletPressure(), 1.0f);
    CPB_Point mouse{7, 7};
    EXPECT_FALSE(PB_GetMouseNoPoll(nullptr, &mouse));
}

TEST(HostLayer, WindowsScreensAndInputGoThroughTheHost) {
    FakeHost host;
    FakeHost::Window window;

    CPB_Point p{10, 20};
    PB_WindowToScreen(&window, &p);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 70);
    PB_ScreenToWindow(&window, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    // The corners are given the wrong way round on purpose. The result must be ordered, so its
    // left is the smaller x, 5, plus the content origin's 100.
    CPB_Rect r{30, 40, 5, 6};
    PB_ClientToScreen(&window, &r);
    EXPECT_TRUE(r.left < r.right && r.top < r.bottom);
    EXPECT_EQ(r.left, 105);

    CPB_Rect frame{200, 300, 600, 520};
    EXPECT_TRUE(PB_MoveWindow(&window, &frame));
    CPB_Rect at;
    PB_WindowRect(&window, 0, &at);
    // The sizes are 600 - 200 and 520 - 300. The right edge is 400 and not 600 because this
    // rectangle is measured from the window's own corner.
    EXPECT_EQ(at.right, 400);
    EXPECT_EQ(at.bottom, 220);
    EXPECT_EQ(host.WindowFrame(&window).top, 300);
    EXPECT_TRUE(PB_CenterWindow(&window, nullptr));
    // Half of the first screen's 1920 less half of the window's 400, which is 760.
    EXPECT_EQ(host.WindowFrame(&window).left, 960 - 200);

    char title[] = "Story";
    EXPECT_TRUE(PB_SetWindowTitle(&window, title));
    FakeHost::Window copy;
    EXPECT_TRUE(PB_WindowCopyTitle(&window, &copy));
    EXPECT_EQ(copy.title, "Story");
    // A title too long for the room is cut, at a whole character.
    window.title = std::string(300, 'x');
    EXPECT_TRUE(PB_WindowCopyTitle(&window, &copy));
    EXPECT_EQ(copy.title, std::string(254, 'x'));
    window.title = "ab\xC3\xA9";
    char cut[4];
    // The text takes four bytes, of which three fit beside the terminator. The third is only the
    // first half of a two-byte UTF-8 character, so it is dropped as well.
    EXPECT_TRUE(PB_GetWindowTitle(&window, cut, sizeof cut));
    EXPECT_STREQ(cut, "ab");
    EXPECT_TRUE(PB_ShowWindow(&window));
    EXPECT_TRUE(PB_IsWindowEnabled(&window));
    EXPECT_FALSE(PB_IsWindowEnabled(&copy));

    EXPECT_EQ(PB_GetScreenDepth(), 16);
    int red, green, blue;
    EXPECT_EQ(PB_GetScreenDepthShift(red, green, blue), 16);
    EXPECT_EQ(blue, 5);
    EXPECT_TRUE(PB_GetScreenPixel(0, 0, red, green, blue));
    // Packs the three channels into one decimal number, so that a single check covers 255, 128 and
    // 1 from the fake's 0xFF8001.
    EXPECT_EQ(red * 1000000 + green * 1000 + blue, 255128001);
    CPB_Rect lost{-5000, -5000, -4000, -4500};
    EXPECT_TRUE(PB_ForceRectIntoNearestMonitor(&lost, nullptr));
    EXPECT_EQ(lost.left, 0);
    // This one is 1500 wide and the second screen 1280, so moving alone could not make it fit.
    // Only its right edge is checked, against the screen's 3200.
    CPB_Rect second{2000, 100, 3500, 200};
    EXPECT_TRUE(PB_ForceRectIntoNearestMonitor(&second, nullptr));
    EXPECT_EQ(second.right, 3200);
    CPB_Rect all;
    EXPECT_TRUE(PB_GetVirtualScreenRect(&all));
    EXPECT_EQ(all.right, 3200);
    EXPECT_EQ(all.top, 30);

    // Control turns a primary click into a secondary one; Command (the Ctrl key) leaves it a primary click.
    host.buttons = 1;
    host.keys[kPB_KeyControl] = true;
    EXPECT_FALSE(PB_MouseDown(0));
    EXPECT_TRUE(PB_MouseDown(1));
    host.keys[kPB_KeyControl] = false;
    host.keys[kPB_KeyCommand] = true;
    EXPECT_TRUE(PB_MouseDown(0));
    EXPECT_FALSE(PB_KeyDown(200));
    EXPECT_TRUE(PB_CommandKeyDown());

    host.events = {{SPB_HostEvent::kKeyDown, {}, nullptr}, {SPB_HostEvent::kLeftDragged, {600, 450}, nullptr}};
    EXPECT_TRUE(PB_KeyDownsPending());
    EXPECT_FALSE(PB_MouseDownsPending(0));
    CPB_Point mouse;
    EXPECT_TRUE(PB_GetMouseNoPoll(&window, &mouse));
    // The 600 comes from the queued drag event; host.mouse was still at 500 before the call.
    EXPECT_EQ(mouse.x, 600 - host.ContentOrigin(&window).x);
    PB_FlushKeyboard();
    EXPECT_FALSE(PB_AnyMessagesPending());

    // Dragging follows the mouse until the button goes up, and keeps the title bar below the desktop's bars.
    host.mouse = {500, 400};
    host.events = {{SPB_HostEvent::kLeftDragged, {520, -100}, nullptr}, {SPB_HostEvent::kLeftUp, {}, nullptr}};
    const CPB_Rect before = host.WindowFrame(&window);
    // The mouse goes 20 right and 500 up. The window follows in x, but its top stops at 30, where
    // the usable frame begins.
    EXPECT_FALSE(PB_DragWindow(&window, nullptr, nullptr));
    EXPECT_EQ(host.WindowFrame(&window).left, before.left + 20);
    EXPECT_EQ(host.WindowFrame(&window).top, 30);

    // Resizing by the mouse follows it, but keeps the content at least as large as the window's minimum.
    EXPECT_TRUE(PB_SetMinWindowSize(&window, 150, 120));
    host.mouse = {700, 600};
    host.buttons = 1;
    host.events = {{SPB_HostEvent::kLeftDragged, {750, 640}, nullptr}, {SPB_HostEvent::kLeftDragged, {0, 0}, nullptr}};
    window.size = {300, 200};
    // The first drag is by (50, 40) and the second ends 700 left of and 600 above the start, far
    // below any valid size, so the minimum of 150 x 120 decides.
    EXPECT_TRUE(PB_ResizeWindow(&window, nullptr, nullptr));
    EXPECT_EQ(window.size.x, 150);
    EXPECT_EQ(window.size.y, 120);
    // The mouse and the button have to be set again, because the previous resize left the mouse at
    // (0, 0) and the button up. From 150 x 120, a drag by (50, 40) gives 200 x 160.
    host.mouse = {700, 600};
    host.buttons = 1;
    host.events = {{SPB_HostEvent::kLeftDragged, {750, 640}, nullptr}};
    EXPECT_TRUE(PB_ResizeWindow(&window, nullptr, nullptr));
    EXPECT_EQ(window.size.x, 200);
    EXPECT_EQ(window.size.y, 160);

    const Globals globals;
    PB_HideCursor();
    PB_ShowCursor();
    PB_ShowCursor();
    EXPECT_EQ(host.hides, 1);
    // The second show finds the cursor already visible and is not passed on to the host.
    EXPECT_EQ(host.shows, 1);
}
