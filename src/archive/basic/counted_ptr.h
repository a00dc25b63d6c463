#pragma once

#include <cstdint>
#include <utility>

namespace basic {

/// A pointer that shares its object with its copies; the last one released deletes it. One thread at a time.
template <class T>
class counted_ptr {
public:
    counted_ptr() = default;
    explicit counted_ptr(T* object) : fObject(object), fCount(object ? new uint64_t(1) : nullptr) {}
    counted_ptr(const counted_ptr& other) : fObject(other.fObject), fCount(other.fCount) {
        if (fCount)
            ++*fCount;
    }
    ~counted_ptr() { release(); }

    counted_ptr& operator=(const counted_ptr& other) {
        if (fCount == other.fCount)
            return *this;
        release();
        fObject = other.fObject;
        fCount = other.fCount;
        if (fCount)
            ++*fCount;
        return *this;
    }

    T* get() const { return fObject; }
    T& operator*() const { return *fObject; }
    T* operator->() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }
    /// How many pointers share the object; 0 for a null pointer.
    uint64_t use_count() const { return fCount ? *fCount : 0; }

private:
    void release() {
        if (fCount && --*fCount == 0) {
            delete fObject;
            delete fCount;
        }
        fObject = nullptr;
        fCount = nullptr;
    }

    T* fObject = nullptr;
    uint64_t* fCount = nullptr;
};

}  // namespace basic
