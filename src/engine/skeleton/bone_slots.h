#pragma once

#include <memory>
#include <vector>

class M_Bone;

/// A skeleton's bones by ID. A slot is empty from a deferred deletion until the gaps are closed.
using BoneSlots = std::vector<std::unique_ptr<M_Bone>>;

/// The bones of a skeleton in ID order, without the empty slots: `for (auto [id, bone] : skeleton.Bones())`.
class BoneRange {
public:
    struct Entry {
        int fID;
        M_Bone& fBone;
    };

    class Iterator {
    public:
        Iterator(const BoneSlots& slots, size_t index) : fSlots(&slots), fIndex(index) { SkipEmptySlots(); }

        Entry operator*() const { return {static_cast<int>(fIndex), *(*fSlots)[fIndex]}; }
        Iterator& operator++() {
            ++fIndex;
            SkipEmptySlots();
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        void SkipEmptySlots() {
            while (fIndex < fSlots->size() && !(*fSlots)[fIndex])
                ++fIndex;
        }

        const BoneSlots* fSlots;
        size_t fIndex;
    };

    explicit BoneRange(const BoneSlots& slots) : fSlots(slots) {}
    Iterator begin() const { return {fSlots, 0}; }
    Iterator end() const { return {fSlots, fSlots.size()}; }

private:
    const BoneSlots& fSlots;
};
