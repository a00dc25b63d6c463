#include "portable/pico/pico_pac_child.h"

#include <sys/socket.h>
#include <unistd.h>

#include <duktape.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "portable/pico/pico_pac.h"

// The engine offers a script no input or output of its own: what it can reach is the helpers, and through them the
// two questions to the parent. The runner gets one second of processor time (the kernel ends it after that) and a heap
// of kHeapBytes (beyond it, allocations fail and the script with them).

namespace {

constexpr unsigned kCpuSeconds = 1;
constexpr std::size_t kHeapBytes = 32 << 20;
constexpr int kParent = pico_pac_runner_socket;
constexpr std::size_t kMaxName = 253;

// Each block carries its size ahead of it, so that the heap's budget can be kept.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);
std::size_t gHeapLeft = kHeapBytes;

std::size_t& SizeOf(void* block) {
    return *static_cast<std::size_t*>(static_cast<void*>(static_cast<unsigned char*>(block) - kBlockHeader));
}

void* Allocate(void*, duk_size_t size) {
    if (size > gHeapLeft)
        return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (!base)
        return nullptr;
    gHeapLeft -= size;
    *reinterpret_cast<std::size_t*>(base) = size;
    return base + kBlockHeader;
}

void Release(void*, void* block) {
    if (!block)
        return;
    gHeapLeft += SizeOf(block);
    std::free(static_cast<unsigned char*>(block) - kBlockHeader);
}

void* Reallocate(void* user, void* block, duk_size_t size) {
    if (!block)
        return Allocate(user, size);
    if (!size) {
        Release(user, block);
        return nullptr;
    }
    const std::size_t old = SizeOf(block);
    if (size > old && size - old > gHeapLeft)
        return nullptr;
    auto* base = static_cast<unsigned char*>(
        std::realloc(static_cast<unsigned char*>(block) - kBlockHeader, size + kBlockHeader));
    if (!base)
        return nullptr;
    gHeapLeft = gHeapLeft + old - size;
    *reinterpret_cast<std::size_t*>(base) = size;
    return base + kBlockHeader;
}

void Say(char kind, const char* text) {
    std::string line(1, kind);
    for (const char* c = text; c && *c; ++c)
        line += static_cast<unsigned char>(*c) < ' ' ? ' ' : *c;
    if (!pico_pac_send_line(kParent, line))
        _exit(1);
}

[[noreturn]] void Fail(const char* reason) {
    Say(pico_pac_failure, reason);
    _exit(1);
}

void Fatal(void*, const char* message) {
    Fail(message ? message : "fatal engine error");
}

// The parent's one-line reply to a question.
std::string Ask(char kind, const std::string& text) {
    Say(kind, text.c_str());
    std::string reply;
    char c = 0;
    while (true) {
        const ssize_t n = recv(kParent, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(1);
        if (c == '\n')
            return reply;
        reply += c;
    }
}

bool PlainName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (!length || length > kMaxName)
        return false;
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7F)
            return false;
    return true;
}

duk_ret_t ResolveName(duk_context* context) {
    const char* name = duk_safe_to_string(context, 0);
    const std::string address = PlainName(name) ? Ask(pico_pac_resolve_name, name) : std::string();
    if (address.empty())
        duk_push_null(context);
    else
        duk_push_string(context, address.c_str());
    return 1;
}

duk_ret_t OwnAddress(duk_context* context) {
    duk_push_string(context, Ask(pico_pac_own_address, {}).c_str());
    return 1;
}

// Runs the code, leaving its value on the stack; on an error, fails with its text.
void Evaluate(duk_context* context, const std::string& code, const char* name) {
    duk_push_string(context, name);
    if (duk_pcompile_lstring_filename(context, 0, code.data(), code.size()) != 0 || duk_pcall(context, 0) != 0)
        Fail(duk_safe_to_string(context, -1));
}

}  // namespace

void pico_pac_child(int socket, const std::string& script, const std::string& url, const std::string& host) {
    if (dup2(socket, kParent) < 0)
        _exit(1);
    close_range(kParent + 1, ~0U, 0);
    pico_helper_confine(kCpuSeconds);
    duk_context* context = duk_create_heap(Allocate, Reallocate, Release, nullptr, Fatal);
    if (!context)
        Fail("no engine");
    duk_push_c_function(context, ResolveName, 1);
    duk_put_global_string(context, "__pacResolve");
    duk_push_c_function(context, OwnAddress, 0);
    duk_put_global_string(context, "__pacOwnAddress");
    Evaluate(context, pico_pac_helpers, "helpers");
    duk_pop(context);
    Evaluate(context, script, "script");
    duk_pop(context);

    if (!duk_get_global_string(context, "FindProxyForURL") || !duk_is_function(context, -1))
        Fail("the script has no FindProxyForURL");
    duk_push_string(context, url.c_str());
    duk_push_string(context, host.c_str());
    if (duk_pcall(context, 2) != 0)
        Fail(duk_safe_to_string(context, -1));
    if (!duk_is_string(context, -1))
        Fail("FindProxyForURL did not answer with a text");
    Say(pico_pac_answer, duk_get_string(context, -1));
    _exit(0);
}
