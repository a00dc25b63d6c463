#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/util/sanitizers.h"

#if PANELVIA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

/// Makes many objects of one type next to each other, sixteen at a time, and takes each back when its
/// owner lets it go: for the thousands of small objects that reading a document makes one by one, which would
/// otherwise each cost an allocation of their own and lie wherever the heap put them. An object's address stays the
/// same while it lives; its room is lent again to the next one made. The slabs are given back when the store goes,
/// so every object must be gone by then, and one store serves one thread at a time, as its owner does.
///
/// Under the address sanitizer the rooms that hold no object are poisoned, so that a use after an object's end, or
/// past it into the next room, is still caught.
template <class T>
class SlabStore {
public:
    /// Gives an object back to the store that made it.
    class Deleter {
    public:
        Deleter() = default;
        explicit Deleter(SlabStore* store) : fStore(store) {}
        void operator()(T* item) const {
            if (fStore)
                fStore->Destroy(item);
            else
                delete item;
        }

    private:
        SlabStore* fStore = nullptr;  ///< Null for an object made on its own.
    };
    using Owned = std::unique_ptr<T, Deleter>;

    SlabStore() = default;
    SlabStore(const SlabStore&) = delete;
    SlabStore& operator=(const SlabStore&) = delete;
    /// The heap takes the slabs back unpoisoned.
    ~SlabStore() {
        for (const auto& slab : fSlabs)
            Unpoison(slab.get(), sizeof(Room) * kSlab);
    }

    template <class... Args>
    Owned Make(Args&&... args) {
        void* const room = Take();
        try {
            return Owned(new (room) T(std::forward<Args>(args)...), Deleter(this));
        } catch (...) {
            GiveBack(room);
            throw;
        }
    }

private:
    struct alignas(T) Room {
        std::byte bytes[sizeof(T)];
    };
    static_assert(sizeof(Room) >= sizeof(void*));

    /// Few, so that the rooms a slab leaves unused stay small: slabs that doubled up to 256 took the sample story's
    /// one-frame run 2 MB higher at its peak, for no fewer instructions.
    static constexpr std::size_t kSlab = 16;

    void* Take() {
        if (fFree) {
            void* const room = fFree;
            Unpoison(room, sizeof(Room));
            fFree = *std::launder(static_cast<void**>(room));
            return room;
        }
        if (fSlabs.empty() || fUsedOfLast == kSlab) {
            fSlabs.push_back(std::make_unique_for_overwrite<Room[]>(kSlab));
            fUsedOfLast = 0;
            Poison(fSlabs.back().get(), sizeof(Room) * kSlab);
        }
        void* const room = &fSlabs.back()[fUsedOfLast++];
        Unpoison(room, sizeof(Room));
        return room;
    }

    /// Lends the room again before any untouched one; the list runs through the rooms themselves.
    void GiveBack(void* room) {
        ::new (room) void*(fFree);
        fFree = room;
        Poison(room, sizeof(Room));
    }

    static void Poison([[maybe_unused]] void* bytes, [[maybe_unused]] std::size_t size) {
#if PANELVIA_ADDRESS_SANITIZER
        ASAN_POISON_MEMORY_REGION(bytes, size);
#endif
    }
    static void Unpoison([[maybe_unused]] void* bytes, [[maybe_unused]] std::size_t size) {
#if PANELVIA_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#endif
    }

    void Destroy(T* item) {
        item->~T();
        GiveBack(item);
    }

    std::vector<std::unique_ptr<Room[]>> fSlabs;
    void* fFree = nullptr;        ///< The last room given back, which holds the one given back before it.
    std::size_t fUsedOfLast = 0;  ///< Of the last slab.
};
