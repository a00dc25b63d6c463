/*
 * Hosts a Lua state and guards the work on it with one lock that all states share. A call from the
 * program runs in stages: a Prepare method takes the lock, marks the stack height and pushes the
 * error handler and the function, AddArgument pushes and counts values, and CompleteCall runs
 * them, restores the height and gives the lock back. The handler's index and the argument count
 * stay in members between the stages. Tasks that must not wait for the lock are queued for the
 * next thread that gets it. The state's memory comes from an allocator that counts bytes against a
 * limit.
 */
#include "script/host/qk_lua.h"

#include <tolua.h>
extern "C" {
#include <lualib.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/math/numeric.h"
#include "base/thread/main_thread.h"
#include "script/binder/lua_handles.h"
#include "script/qk/qk_package.h"

QK_LuaLock& QK_Lua::gLuaLock = *new QK_LuaLock;

namespace {

/// What RunWithoutWaiting left for the next thread that takes the Lua lock. Never destroyed, as objects go at exit.
struct LeftTasks {
    std::mutex fMutex;
    std::vector<std::pair<void (*)(const void*), const void*>> fTasks;  // Guarded by fMutex.
    std::atomic<bool> fAny = false;
};

LeftTasks& gLeftTasks = *new LeftTasks;

}  // namespace

bool QK_LuaLock::Lock(int milliseconds) {
    // Only an endless wait on the main thread needs the serving loop. A wait with a limit ends by
    // itself, so it takes the ordinary way on any thread.
    if (milliseconds >= 0 || !QK_IsMainThread()) {
        if (!QK_Locker::Lock(milliseconds))
            return false;
    } else if (!QK_Locker::Lock(0)) {
        WaitServingMainThread([this] { return QK_Locker::Lock(0); });
    }
    RunLeftTasks();
    return true;
}

void QK_LuaLock::RunWithoutWaiting(void (*task)(const void*), const void* object) {
    if (Lock(0)) {
        task(object);
        Unlock();
        return;
    }
    const std::lock_guard lock(gLeftTasks.fMutex);
    gLeftTasks.fTasks.emplace_back(task, object);
    gLeftTasks.fAny.store(true, std::memory_order_release);
}

void QK_LuaLock::RunLeftTasks() {
    // Lock comes here after each success, nested ones too, so the atomic flag spares it the mutex
    // when nothing is queued.
    if (!gLeftTasks.fAny.load(std::memory_order_acquire))
        return;
    // Taken out first: a task may destroy objects whose ends are tasks too, which this thread, holding the lock, runs
    // at once.
    std::vector<std::pair<void (*)(const void*), const void*>> tasks;
    {
        const std::lock_guard lock(gLeftTasks.fMutex);
        tasks.swap(gLeftTasks.fTasks);
        // Cleared while fMutex is held: a task queued after the swap has to wait for the mutex and
        // then sets the flag again, so it is not lost.
        gLeftTasks.fAny.store(false, std::memory_order_relaxed);
    }
    for (const auto& [task, object] : tasks)
        task(object);
}

namespace {

/// The registry entry that leads from a state to its host.
char gOwnerKey;

/// Pushes value[key], or nil when that fails. Scripts can attach code that raises errors to any lookup.
void PushField(lua_State* state, int value, const char* key) {
    // The pushes below would shift a relative index: the -1 that PushGlobal passes would soon mean
    // the C function.
    value = lua_absindex(state, value);
    lua_checkstack(state, LUA_MINSTACK);
    // The lookup runs inside a protected C function, where index 1 is the value and the key on top
    // gives way to the result. An error value is swapped for nil, so exactly one value is pushed
    // either way.
    lua_pushcfunction(state, [](lua_State* inner) {
        lua_gettable(inner, 1);
        return 1;
    });
    lua_pushvalue(state, value);
    lua_pushstring(state, key);
    if (lua_pcall(state, 2, 1, 0) != LUA_OK) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

/// The string or number on top of the stack, zero bytes and all.
std::string_view TextOfTop(lua_State* state) {
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return {text, length};
}

void PushGlobal(lua_State* state, const char* name) {
    lua_checkstack(state, LUA_MINSTACK);
    lua_pushglobaltable(state);
    PushField(state, -1, name);
    lua_remove(state, -2);
}

// Each takes the value on top of the stack, when it is of a fitting type.

bool ReadTop(lua_State* state, bool* out) {
    if (!lua_isboolean(state, -1))
        return false;
    *out = lua_toboolean(state, -1);
    return true;
}

bool ReadTop(lua_State* state, int* out) {
    if (!lua_isnumber(state, -1))
        return false;
    *out = RoundToInt(lua_tonumber(state, -1));
    return true;
}

bool ReadTop(lua_State* state, float* out) {
    if (!lua_isnumber(state, -1))
        return false;
    *out = float(lua_tonumber(state, -1));
    return true;
}

bool ReadTop(lua_State* state, QK_String* out) {
    if (!lua_isstring(state, -1))
        return false;
    *out = lua_tostring(state, -1);
    return true;
}

}  // namespace

void* QK_Lua::Allocate(void* host, void* block, size_t oldSize, size_t newSize) {
    auto& used = static_cast<QK_Lua*>(host)->fMemoryUsed;
    // Lua gives the type of a new object in oldSize.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        used -= held;
        return nullptr;
    }
    // Compares the growth with the room left, as adding sizes first could overflow. With a limit
    // of 1000 and 900 in use, growing a block from 50 to 200 asks for 150 where 100 are left, and
    // fails. The min makes the room 0, where the subtraction would wrap, if the limit is set below
    // what is in use. A shrinking block is not tested against the limit.
    if (newSize > held && newSize - held > gMemoryLimit - std::min(used, gMemoryLimit))
        return nullptr;
    void* grown = std::realloc(block, newSize);
    // When realloc fails, the old block stays as it was, so the count has to stay too.
    if (grown)
        used = used - held + newSize;
    return grown;
}

// lua_newstate already calls Allocate, which updates fMemoryUsed, so that member must be declared
// before fState to be zero by then.
QK_Lua::QK_Lua() : fState(lua_newstate(Allocate, this)) {
    if (!fState)
        throw std::bad_alloc();
    lua_atpanic(fState, [](lua_State* state) {
        std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(state, -1));
        return 0;
    });
    lua_pushlightuserdata(fState, this);
    // The address of gOwnerKey is the key, so no string key can collide with it. Coroutines share
    // the registry, which lets FindOwner start from any of them.
    lua_rawsetp(fState, LUA_REGISTRYINDEX, &gOwnerKey);
    luaL_openlibs(fState);
    // Has to follow luaL_openlibs, which would put Lua's own "print" over the host's.
    InstallOutput();
}

QK_Lua::~QK_Lua() {
    const std::lock_guard lock(gLuaLock);
    // Closing runs pending finalisers and frees blocks through Allocate, so it needs the lock and
    // a host whose members are still alive.
    lua_close(fState);
}

QK_Lua* QK_Lua::FindOwner(lua_State* state) {
    const std::lock_guard lock(gLuaLock);
    lua_rawgetp(state, LUA_REGISTRYINDEX, &gOwnerKey);
    auto* owner = static_cast<QK_Lua*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return owner;
}

void QK_Lua::InitQK() {
    const std::lock_guard lock(gLuaLock);
    tolua_pkg_qk_open(fState);
}

void QK_Lua::MarkStack() {
    const std::lock_guard lock(gLuaLock);
    fMarks.push_back(lua_gettop(fState));
}

void QK_Lua::RestoreStack() {
    const std::lock_guard lock(gLuaLock);
    if (fMarks.empty())
        return;
    lua_settop(fState, fMarks.back());
    fMarks.pop_back();
}

int QK_Lua::DoFile(const char* path, bool quiet) {
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(path, error))
        return kCannotOpen;
    // luaL_loadfile would turn a failed open into an error that is reported below. The probe
    // catches it first and keeps it silent.
    std::FILE* probe = std::fopen(path, "r");
    if (!probe)
        return kCannotOpen;
    std::fclose(probe);

    const std::lock_guard lock(gLuaLock);
    lua_checkstack(fState, LUA_MINSTACK);
    int status = luaL_loadfile(fState, path);
    if (status == LUA_OK)
        status = lua_pcall(fState, 0, LUA_MULTRET, 0);
    if (status == LUA_OK)
        return kSuccess;
    if (!quiet) {
        // Only these carry no place of its own.
        if (status == LUA_ERRMEM || !lua_isstring(fState, -1))
            Alert(std::string(path) + ": " + ErrorText(fState, -1));
        else
            Alert(TextOfTop(fState));
    }
    lua_pop(fState, 1);
    return kChunkFailed;
}

template <class T>
int QK_Lua::ReadGlobal(const char* name, T* out) {
    const std::lock_guard lock(gLuaLock);
    PushGlobal(fState, name);
    *out = T();
    const bool found = ReadTop(fState, out);
    lua_pop(fState, 1);
    return found ? kSuccess : kNoGlobal;
}

int QK_Lua::GetGlobal(const char* name, bool* out) {
    return ReadGlobal(name, out);
}

int QK_Lua::GetGlobal(const char* name, int* out) {
    return ReadGlobal(name, out);
}

int QK_Lua::GetGlobal(const char* name, float* out) {
    return ReadGlobal(name, out);
}

int QK_Lua::GetGlobal(const char* name, QK_String* out) {
    return ReadGlobal(name, out);
}

int QK_Lua::RenameGlobal(const char* oldName, const char* newName) {
    if (!newName || !*newName)
        return kChunkFailed;
    const std::lock_guard lock(gLuaLock);
    MarkStack();
    lua_checkstack(fState, LUA_MINSTACK);
    lua_pushglobaltable(fState);
    // The new name goes on before the value is looked up, because lua_rawset wants the key right
    // below the value. One slot is left over after the write, and three when the old name gave
    // nil; RestoreStack clears either.
    lua_pushstring(fState, newName);
    PushGlobal(fState, oldName);
    const bool found = !lua_isnil(fState, -1);
    if (found)
        lua_rawset(fState, -3);
    RestoreStack();
    return found ? kSuccess : kNoGlobal;
}

void QK_Lua::ClearGlobal(const char* name) {
    const std::lock_guard lock(gLuaLock);
    lua_checkstack(fState, LUA_MINSTACK);
    lua_pushglobaltable(fState);
    lua_pushstring(fState, name);
    lua_pushnil(fState);
    // A raw write passes by any __newindex that a script put on the globals, which could raise an
    // error outside a protected call.
    lua_rawset(fState, -3);
    lua_pop(fState, 1);
}

bool QK_Lua::ObjectSupportsFunction(const char* global, const char* method) {
    const std::lock_guard lock(gLuaLock);
    MarkStack();
    PushGlobal(fState, global);
    const bool supported = lua_istable(fState, -1) && PushMethodOfTop(method);
    RestoreStack();
    // PushMethodOfTop leaves an argument count behind though no call follows, so both members are
    // cleared. This method therefore has no place between a Prepare and its CompleteCall.
    fNumArgs = fErrorFunc = 0;
    return supported;
}

void QK_Lua::CollectGarbage() {
    const std::lock_guard lock(gLuaLock);
    // Creating an object makes Lua apply its own test for pending work. A script's finaliser may raise an error.
    lua_checkstack(fState, 1);
    lua_pushcfunction(fState, [](lua_State* state) {
        lua_newtable(state);
        return 0;
    });
    if (lua_pcall(fState, 0, 0, 0) != LUA_OK)
        lua_pop(fState, 1);
}

void QK_Lua::BeginPreparing() {
    // Taken without a guard, since the lock must outlast this method: FinishPreparing releases it
    // on failure, CompleteCall otherwise. The mark comes before the handler, so that RestoreStack
    // drops everything pushed for the call. From a height of 3, the handler sits at 4, the
    // function at 5 and the arguments from 6 on.
    gLuaLock.Lock();
    MarkStack();
    PushGlobal(fState, "_ALERT");
    fErrorFunc = lua_isfunction(fState, -1) ? lua_gettop(fState) : 0;
    fNumArgs = 0;
}

int QK_Lua::FinishPreparing(bool found) {
    if (found)
        return kSuccess;
    RestoreStack();
    gLuaLock.Unlock();
    return kNoFunction;
}

/// Replaces the object on top of the stack by its method and, as the first argument, itself.
bool QK_Lua::PushMethodOfTop(const char* method) {
    if (!lua_istable(fState, -1) && !lua_isuserdata(fState, -1))
        return false;
    PushField(fState, -1, method);
    lua_insert(fState, -2);
    fNumArgs = 1;
    return lua_isfunction(fState, -2);
}

int QK_Lua::PrepareToCallObject(const char* global, const char* method) {
    BeginPreparing();
    PushGlobal(fState, global);
    return FinishPreparing(PushMethodOfTop(method));
}

int QK_Lua::PrepareToCallObject(const char* method) {
    BeginPreparing();
    // The value of "_ALERT" is on top now, whatever its type, so the caller's object is second,
    // and a height of 1 means there was none. Pushing a copy leaves the original below the mark,
    // where RestoreStack does not reach it.
    if (lua_gettop(fState) < 2)
        return FinishPreparing(false);
    lua_pushvalue(fState, -2);
    return FinishPreparing(PushMethodOfTop(method));
}

int QK_Lua::PrepareToCallFunction(const char* name) {
    BeginPreparing();
    PushGlobal(fState, name);
    return FinishPreparing(lua_isfunction(fState, -1));
}

void QK_Lua::MakeRoomForArgument() {
    lua_checkstack(fState, LUA_MINSTACK);
    ++fNumArgs;
}

void QK_Lua::AddArgument(bool value) {
    MakeRoomForArgument();
    lua_pushboolean(fState, value);
}

void QK_Lua::AddArgument(int value) {
    MakeRoomForArgument();
    lua_pushnumber(fState, value);
}

void QK_Lua::AddArgument(float value) {
    MakeRoomForArgument();
    lua_pushnumber(fState, value);
}

void QK_Lua::AddArgument(const char* text) {
    MakeRoomForArgument();
    lua_pushstring(fState, text);
}

void QK_Lua::AddArgument(void* object, const char* typeName) {
    MakeRoomForArgument();
    LuaPushBorrowed(fState, object, typeName);
}

int QK_Lua::RunPrepared(int results, NoMemory noMemory) {
    const int status = lua_pcall(fState, fNumArgs, results, fErrorFunc);
    // Lua calls no message handler when memory ran out or the handler itself failed, so nobody has told the user.
    const bool tell = status == LUA_ERRERR || (status == LUA_ERRMEM && noMemory == NoMemory::kHostTells);
    if (tell && fErrorFunc != 0 && lua_isstring(fState, -1))
        Alert(TextOfTop(fState));
    if (status == LUA_ERRMEM)
        return kOutOfMemory;
    return status == LUA_OK ? kSuccess : kChunkFailed;
}

int QK_Lua::CompleteCall(NoMemory noMemory) {
    // Takes over the lock from BeginPreparing. The guard releases it at the end of the scope,
    // after the stack is restored.
    const std::lock_guard lock(gLuaLock, std::adopt_lock);
    const int result = RunPrepared(0, noMemory);
    RestoreStack();
    return result;
}

template <class T>
int QK_Lua::CompleteWithResult(T* out) {
    const std::lock_guard lock(gLuaLock, std::adopt_lock);
    // The top is read only after success; otherwise an error text lying there could pass for a
    // QK_String answer.
    const bool answered = RunPrepared(1) == kSuccess && ReadTop(fState, out);
    RestoreStack();
    return answered ? kSuccess : kWrongResult;
}

int QK_Lua::CompleteCall(bool* out) {
    return CompleteWithResult(out);
}

int QK_Lua::CompleteCall(int* out) {
    return CompleteWithResult(out);
}

int QK_Lua::CompleteCall(float* out) {
    return CompleteWithResult(out);
}

int QK_Lua::CompleteCall(QK_String* out) {
    return CompleteWithResult(out);
}

void QK_Lua::EndLoan(const void* object) {
    const std::lock_guard lock(gLuaLock);
    LuaDetach(fState, object);
}
