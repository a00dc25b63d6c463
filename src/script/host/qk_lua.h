#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "base/thread/qk_mutex.h"
#include "script/binder/lua_type_name.h"

class QK_Wnd;
struct lua_State;

/// The lock of every Lua state: recursive, and taken with std::lock_guard as any QK_Locker. The main thread never waits
/// for it outright. It locks windows for their events and runs scripts inside them, which may show a dialog or the
/// console and so lock a window under this lock; and a rendering thread may hold this lock for a layer script and
/// wait for the main thread. So on the main thread the lock is tried, and while another thread has it the main thread
/// serves the threads that wait for it (`WaitServingMainThread`) until it is free.
class QK_LuaLock : public QK_Locker {
public:
    /// A thread that takes the lock first runs what RunWithoutWaiting left for it.
    bool Lock(int milliseconds = kWaitForever);
    void lock() { Lock(); }
    /// Runs `task` for `object` under the lock without waiting for it: at once where the lock is free or this thread
    /// holds it, and otherwise on the next thread to take it, before it does anything else under the lock.
    void RunWithoutWaiting(void (*task)(const void* object), const void* object);
    /// For a thread that holds the lock: runs what RunWithoutWaiting left since the lock was taken. A handle is made
    /// only after this, since an object that went meanwhile may have given its memory to the one it is made for.
    void RunLeftTasks();
};

/// One Lua state, and the only way in which the program runs Lua. Any thread may use it: every operation takes
/// `gLuaLock`.
///
/// A call is a Prepare, any number of `AddArgument`s, and a `CompleteCall`. A successful Prepare holds the lock until
/// the call completes; after one that fails, skip the other steps.
class QK_Lua {
public:
    enum Result {
        kSuccess = 0,
        kNoFunction = -3,
        kNoGlobal = -4,
        kChunkFailed = -5,
        kCannotOpen = -6,
        kWrongResult = -10,
        kOutOfMemory = -11,
    };

    /// Who tells the user that a call ran out of memory. Lua gives such an error no message handler.
    enum class NoMemory { kHostTells, kCallerTells };

    /// The most memory that the scripts of one state may hold, in bytes. Past it, what a script asks for fails as it
    /// would on a machine with no memory left: a script that grows without end must not take what the program needs.
    static inline size_t gMemoryLimit = size_t{1} << 30;

    QK_Lua();
    ~QK_Lua();
    QK_Lua(const QK_Lua&) = delete;
    QK_Lua& operator=(const QK_Lua&) = delete;

    lua_State* State() const { return fState; }
    operator lua_State*() const { return fState; }

    /// The host of a state or of one of its coroutines; null when it has none.
    static QK_Lua* FindOwner(lua_State* state);

    static void SetMainWnd(QK_Wnd* window) { gMainWnd = window; }
    static QK_Wnd* GetMainWnd() { return gMainWnd; }
    /// The window over which a script's dialogs and alerts appear.
    static QK_Wnd* GetActiveWindow();

    /// Open the table `QK`, the table `QK.GUI`, and both.
    void InitQK();
    void InitQK_GUI();
    void InitAll();

    /// Shows lines of script output. It is called on the main thread only.
    using Console = std::function<void(const char* text, rgb_color color)>;
    /// Returns the console before it. With none, output goes to the standard streams.
    static Console SetConsole(Console console);

    /// These write as scripts do, to the standard streams when `gSendOutputToStdout` says so, and never wait for the
    /// main thread.
    static void PrintMessage(const char* text);
    static void PrintError(const char* text);

    /// Remembers the height of Lua's stack, and goes back to the height last remembered.
    void MarkStack();
    void RestoreStack();

    /// What the file returns stays on the stack. A file that cannot be opened, or that is not a plain file (a pipe
    /// would keep the reader waiting for a writer), is never reported.
    int DoFile(const char* path, bool quiet);

    /// A global that is missing or of another type gives `kNoGlobal`, and false, 0 or the empty text.
    int GetGlobal(const char* name, bool* out);
    int GetGlobal(const char* name, int* out);
    int GetGlobal(const char* name, float* out);
    int GetGlobal(const char* name, QK_String* out);

    /// The old name keeps its value too.
    int RenameGlobal(const char* oldName, const char* newName);
    void ClearGlobal(const char* name);

    /// Whether the global is a table with that function.
    bool ObjectSupportsFunction(const char* global, const char* method);

    /// One incremental step, when the collector has work pending.
    void CollectGarbage();

    int PrepareToCallObject(const char* global, const char* method);
    /// On the object on top of the stack, which stays there.
    int PrepareToCallObject(const char* method);
    int PrepareToCallFunction(const char* name);

    void AddArgument(bool value);
    void AddArgument(int value);
    void AddArgument(float value);
    void AddArgument(const char* text);
    /// The script only borrows the object.
    void AddArgument(void* object, const char* typeName);
    template <class T>
    void AddObjectArgument(T* object) {
        AddArgument(object, LuaTypeName<T>());
    }

    /// Errors are printed through the script's "_ALERT". After an error, or a result of another type, the answer is
    /// `kWrongResult` and `*out` keeps its value. The call without a result answers `kChunkFailed` after an error,
    /// and `kOutOfMemory` when the script ran out of memory.
    int CompleteCall(NoMemory noMemory = NoMemory::kHostTells);
    int CompleteCall(bool* out);
    int CompleteCall(int* out);
    int CompleteCall(float* out);
    int CompleteCall(QK_String* out);

    /// Ends the loan of an object to scripts: a handle that a script kept raises the self error from then on, where
    /// it would reach into the object after it has gone.
    void EndLoan(const void* object);

    /// Never destroyed.
    static QK_LuaLock& gLuaLock;

    /// Sends "print" to standard output and script errors to standard error, for a script run from the command line.
    static inline bool gSendOutputToStdout = false;

    /// What the error value at `index` says: its text, what its __tostring gives, or else what type it is.
    static std::string ErrorText(lua_State* state, int index);

private:
    void InstallOutput();
    static void Alert(std::string_view text);
    static void* Allocate(void* host, void* block, size_t oldSize, size_t newSize);

    void BeginPreparing();
    int FinishPreparing(bool found);
    bool PushMethodOfTop(const char* method);
    void MakeRoomForArgument();
    int RunPrepared(int results, NoMemory noMemory = NoMemory::kHostTells);

    template <class T>
    int ReadGlobal(const char* name, T* out);
    template <class T>
    int CompleteWithResult(T* out);

    static inline QK_Wnd* gMainWnd = nullptr;

    size_t fMemoryUsed = 0;  ///< Bytes held by the state's scripts; guarded by `gLuaLock`, as all Lua work is.
    lua_State* fState;
    std::vector<int> fMarks;
    int fNumArgs = 0;
    int fErrorFunc = 0;  ///< The stack index of the prepared call's error handler; 0 for none.
};
