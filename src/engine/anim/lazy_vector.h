#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

/// A list that costs one pointer while it is empty, for what most of its owners never hold. Moving one leaves it empty.
template <class Item>
class LazyVector {
public:
    size_t size() const { return fItems ? fItems->size() : 0; }
    bool empty() const { return size() == 0; }
    Item& operator[](size_t index) { return (*fItems)[index]; }
    const Item& operator[](size_t index) const { return (*fItems)[index]; }

    Item* begin() { return fItems ? fItems->data() : nullptr; }
    Item* end() { return begin() + size(); }
    const Item* begin() const { return fItems ? fItems->data() : nullptr; }
    const Item* end() const { return begin() + size(); }

    void push_back(Item item) {
        if (!fItems)
            fItems = std::make_unique<std::vector<Item>>();
        fItems->push_back(std::move(item));
    }
    void erase(const Item* at) { fItems->erase(fItems->begin() + (at - begin())); }
    void clear() { fItems.reset(); }

private:
    std::unique_ptr<std::vector<Item>> fItems;
};
