#pragma once

#include "base/io/qk_io_stream.h"

/// Counts one level of a recursive reader, so that a file cannot overflow the stack:
/// `StreamNesting nesting(*stream); if (!nesting) return false;`
/// All readers of a stream share the count. Too deep a level sets the stream's error message.
class [[nodiscard]] StreamNesting {
public:
    static constexpr int kMaxDepth = 200;

    explicit StreamNesting(QK_IoStream& stream) : fStream(stream), fAllowed(++stream.fNestingDepth <= kMaxDepth) {
        if (!fAllowed)
            stream.Fail();
    }
    StreamNesting(const StreamNesting&) = delete;
    StreamNesting& operator=(const StreamNesting&) = delete;
    ~StreamNesting() { --fStream.fNestingDepth; }

    explicit operator bool() const { return fAllowed; }

private:
    QK_IoStream& fStream;
    bool fAllowed;
};

/// Indents what is written during a scope by one more level.
class [[nodiscard]] ScopedIndent {
public:
    explicit ScopedIndent(QK_IoStream& stream) : fStream(stream) { stream.PushIndent(); }
    ScopedIndent(const ScopedIndent&) = delete;
    ScopedIndent& operator=(const ScopedIndent&) = delete;
    ~ScopedIndent() { fStream.PopIndent(); }

private:
    QK_IoStream& fStream;
};

/// Makes `stream.Context<T>()` answer with an object for a scope.
template <class T>
class [[nodiscard]] ScopedStreamContext {
public:
    ScopedStreamContext(QK_IoStream& stream, T* object) : fStream(stream), fPrevious(stream.Context<T>()) {
        stream.SetContext(object);
    }
    ScopedStreamContext(const ScopedStreamContext&) = delete;
    ScopedStreamContext& operator=(const ScopedStreamContext&) = delete;
    ~ScopedStreamContext() { fStream.SetContext(fPrevious); }

private:
    QK_IoStream& fStream;
    T* fPrevious;
};
