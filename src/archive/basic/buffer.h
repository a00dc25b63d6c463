#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "archive/basic/exception.h"

namespace basic {

/// A run of elements that either owns its storage or wraps storage it does not own ("static"); a static buffer can
/// neither be resized nor assigned to.
template <class T>
class buffer {
public:
    buffer() = default;
    explicit buffer(size_t count) : fData(count ? new T[count] : nullptr), fCount(count), fOwned(true) {}
    /// Wraps `count` elements at `data` without owning them.
    buffer(T* data, size_t count) : fData(data), fCount(count), fOwned(false) {}
    buffer(const buffer& other) : buffer(other.fCount) { std::copy(other.fData, other.fData + fCount, fData); }
    buffer(buffer&& other) noexcept : fData(other.fData), fCount(other.fCount), fOwned(other.fOwned) {
        other.fData = nullptr;
        other.fCount = 0;
        other.fOwned = true;
    }
    ~buffer() { release(); }

    buffer& operator=(const buffer& other) {
        if (this == &other)
            return *this;
        if (!fOwned)
            throw exception("cannot assign to a static buffer");
        buffer copy(other);
        swap(copy);
        return *this;
    }
    buffer& operator=(buffer&& other) {
        if (!fOwned)
            throw exception("cannot assign to a static buffer");
        buffer moved(std::move(other));
        swap(moved);
        return *this;
    }

    /// Replaces the storage by `count` uninitialised elements; nothing happens when the count stays.
    void reset(size_t count) {
        if (!fOwned)
            throw exception("cannot resize a static buffer");
        if (count == fCount)
            return;
        buffer fresh(count);
        swap(fresh);
    }

    /// Keeps the common prefix; new elements are value-initialised.
    void resize(size_t count) {
        if (!fOwned)
            throw exception("cannot resize a static buffer");
        if (count == fCount)
            return;
        buffer fresh(count);
        size_t kept = count < fCount ? count : fCount;
        std::copy(fData, fData + kept, fresh.fData);
        std::fill(fresh.fData + kept, fresh.fData + count, T());
        swap(fresh);
    }

    void swap(buffer& other) noexcept {
        std::swap(fData, other.fData);
        std::swap(fCount, other.fCount);
        std::swap(fOwned, other.fOwned);
    }

    T* data() { return fData; }
    const T* data() const { return fData; }
    size_t size() const { return fCount; }
    bool is_static() const { return !fOwned; }
    T& operator[](size_t i) { return fData[i]; }
    const T& operator[](size_t i) const { return fData[i]; }

private:
    void release() {
        if (fOwned)
            delete[] fData;
        fData = nullptr;
    }

    T* fData = nullptr;
    size_t fCount = 0;
    bool fOwned = true;
};

}  // namespace basic
