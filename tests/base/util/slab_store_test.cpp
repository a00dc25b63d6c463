#include <gmock/gmock.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "base/util/slab_store.h"

namespace {

/// Counts its lives, and can refuse to be made.
struct Counted {
    explicit Counted(int value, bool refuse = false) : value(value) {
        if (refuse)
            throw std::runtime_error("refused");
        ++live;
    }
    ~Counted() { --live; }

    static inline int live = 0;
    int value;
    double padding[3] = {};
};

TEST(SlabStore, MakesObjectsThatLiveApartUntilTheirOwnersLetThemGo) {
    SlabStore<Counted> store;
    std::vector<SlabStore<Counted>::Owned> items;
    std::set<const Counted*> addresses;
    for (int i = 0; i < 600; ++i) {  // Past several slabs.
        items.push_back(store.Make(i));
        addresses.insert(items.back().get());
    }
    EXPECT_EQ(addresses.size(), 600u);
    EXPECT_EQ(Counted::live, 600);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(items[i]->value, i);

    // Every other one goes; those left keep their values, and new ones take the rooms given back first.
    std::set<const Counted*> given;
    for (int i = 0; i < 600; i += 2) {
        given.insert(items[i].get());
        items[i].reset();
    }
    EXPECT_EQ(Counted::live, 300);
    for (int i = 1; i < 600; i += 2)
        ASSERT_EQ(items[i]->value, i);
    for (int i = 0; i < 600; i += 2)
        items[i] = store.Make(-i);
    for (int i = 0; i < 600; i += 2)
        EXPECT_TRUE(given.contains(items[i].get()));
    EXPECT_EQ(Counted::live, 600);
    items.clear();
    EXPECT_EQ(Counted::live, 0);
}

TEST(SlabStore, AnObjectThatCannotBeMadeLeavesItsRoomForTheNext) {
    SlabStore<Counted> store;
    const auto first = store.Make(1);
    EXPECT_THROW(store.Make(2, true), std::runtime_error);
    const auto second = store.Make(3);
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(second->value, 3);
    EXPECT_NE(first.get(), second.get());

    // An object made on its own goes the usual way.
    SlabStore<Counted>::Owned alone(new Counted(4));
    EXPECT_EQ(Counted::live, 3);
    alone.reset();
    EXPECT_EQ(Counted::live, 2);
}

}  // namespace
