#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>

/// A list of small plain values that keeps its first `kInline` in the object itself and goes to the heap only when
/// it holds more: for the many short lists of a document (a point lies on one curve or two), which would otherwise
/// each cost an allocation. Its iterators are pointers; growing moves the values, as a vector's would.
template <class T, std::size_t kInline>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(kInline > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() = default;
    InlineVector(std::initializer_list<T> values) { Assign(values.begin(), values.size()); }
    InlineVector(const InlineVector& other) { Assign(other.data(), other.size()); }
    InlineVector(InlineVector&& other) noexcept { TakeFrom(other); }
    ~InlineVector() = default;

    InlineVector& operator=(const InlineVector& other) {
        if (this != &other) {
            clear();
            Assign(other.data(), other.size());
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            fHeap.reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> values) {
        clear();
        Assign(values.begin(), values.size());
        return *this;
    }

    T* data() { return fHeap ? fHeap.get() : fInline; }
    const T* data() const { return fHeap ? fHeap.get() : fInline; }
    iterator begin() { return data(); }
    iterator end() { return data() + fSize; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + fSize; }

    std::size_t size() const { return fSize; }
    std::size_t capacity() const { return fCapacity; }
    bool empty() const { return fSize == 0; }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }

    /// Keeps the capacity, as a vector's clear does.
    void clear() { fSize = 0; }

    void reserve(std::size_t wanted) {
        if (wanted <= fCapacity)
            return;
        auto grown = std::make_unique_for_overwrite<T[]>(wanted);
        std::memcpy(grown.get(), data(), fSize * sizeof(T));
        fHeap = std::move(grown);
        fCapacity = wanted;
    }

    void push_back(const T& value) {
        if (fSize == fCapacity) {
            const T copy = value;  // `value` may lie in the storage that growing gives up.
            reserve(fCapacity * 2);
            data()[fSize++] = copy;
            return;
        }
        data()[fSize++] = value;
    }

    /// Gives the place of the value after the one erased.
    iterator erase(const_iterator place) {
        T* const at = begin() + (place - begin());
        std::copy(at + 1, end(), at);
        --fSize;
        return at;
    }

    friend bool operator==(const InlineVector& a, const InlineVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void Assign(const T* values, std::size_t count) {
        reserve(count);
        std::copy(values, values + count, data());
        fSize = count;
    }

    /// Leaves `other` empty, with its inline room.
    void TakeFrom(InlineVector& other) {
        fSize = other.fSize;
        fCapacity = other.fCapacity;
        if (other.fHeap)
            fHeap = std::move(other.fHeap);
        else
            std::copy(other.fInline, other.fInline + other.fSize, fInline);
        other.fSize = 0;
        other.fCapacity = kInline;
    }

    std::unique_ptr<T[]> fHeap;  ///< Null while the values fit in `fInline`.
    std::size_t fSize = 0;
    std::size_t fCapacity = kInline;
    T fInline[kInline];
};
