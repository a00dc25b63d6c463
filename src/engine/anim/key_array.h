#pragma once

#include <memory>
#include <utility>
#include <vector>

/// An array with one item for each key of a channel. Most channels never get a second key, so the first item costs no
/// allocation.
template <class Item>
class KeyArray {
public:
    explicit KeyArray(Item only) : fOnly(std::move(only)) {}
    KeyArray(const KeyArray& other)
        : fOnly(other.fOnly), fItems(other.fItems ? std::make_unique<std::vector<Item>>(*other.fItems) : nullptr) {}
    KeyArray(KeyArray&&) noexcept = default;
    KeyArray& operator=(const KeyArray& other) { return *this = KeyArray(other); }
    KeyArray& operator=(KeyArray&&) noexcept = default;

    int Count() const { return fItems ? static_cast<int>(fItems->size()) : 1; }
    Item& operator[](int index) { return begin()[index]; }
    const Item& operator[](int index) const { return begin()[index]; }

    Item* begin() { return fItems ? fItems->data() : &fOnly; }
    Item* end() { return begin() + Count(); }
    const Item* begin() const { return fItems ? fItems->data() : &fOnly; }
    const Item* end() const { return begin() + Count(); }

    void Insert(int index, Item item) {
        std::vector<Item>& items = Items();
        items.insert(items.begin() + index, std::move(item));
    }

    /// Removes the items from `first` up to, not including, `last`.
    void Erase(int first, int last) {
        if (first >= last)
            return;
        std::vector<Item>& items = Items();
        items.erase(items.begin() + first, items.begin() + last);
        if (items.size() == 1) {
            fOnly = std::move(items.front());
            fItems.reset();
        }
    }

private:
    std::vector<Item>& Items() {
        if (!fItems)
            fItems = std::make_unique<std::vector<Item>>(1, fOnly);
        return *fItems;
    }

    Item fOnly;  // The array's one item, while there is no fItems.
    std::unique_ptr<std::vector<Item>> fItems;
};
