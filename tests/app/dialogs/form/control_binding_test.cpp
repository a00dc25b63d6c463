/*
 * Checks how bound controls decide what to write back. Each binding joins a reader and a writer
 * with the value the control is taken to have shown; Store calls the writers of those that differ,
 * returns how many it called, and takes the new values as shown. Rebase takes the present values
 * as shown without writing. The controls are plain structures whose content the tests change
 * directly.
 */
#include "app/dialogs/form/control_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/qk_string.h"

namespace {

/// Stands for a control: what it shows, which the user may change.
template <class T>
struct FakeControl {
    T shown;
};

TEST(ControlBindings, StoresOnlyWhatChangedAndOnlyOnce) {
    float opacity = 0.5f;
    QK_String name = "Layer 1";
    // Filled before binding, because Bind takes the control's value at that moment as the
    // unchanged one.
    FakeControl<float> opacityField{opacity};
    FakeControl<QK_String> nameField{name};
    int opacityWrites = 0, nameWrites = 0;

    ControlBindings bindings;
    // The counters tell a repeated write of the same value from no write at all.
    bindings.Bind<float>([&] { return opacityField.shown; }, [&](const float& v) { opacity = v, ++opacityWrites; });
    bindings.Bind<QK_String>([&] { return nameField.shown; }, [&](const QK_String& v) { name = v, ++nameWrites; });

    EXPECT_FALSE(bindings.AnyChanged());
    EXPECT_EQ(bindings.Store(), 0);

    opacityField.shown = 0.25f;
    EXPECT_TRUE(bindings.AnyChanged());
    EXPECT_EQ(bindings.Store(), 1);
    EXPECT_EQ(opacity, 0.25f);
    EXPECT_EQ(name, "Layer 1");
    EXPECT_EQ(nameWrites, 0);

    EXPECT_EQ(bindings.Store(), 0) << "a second store writes nothing";
    EXPECT_EQ(opacityWrites, 1);
}

TEST(ControlBindings, ComparesWithTheValueShownNotTheStoredOne) {
    // The control can show at most 30, while the document holds 45: untouched, it must not cut the value.
    float width = 45.f;
    FakeControl<float> field{30.f};
    ControlBindings bindings;
    // The shown value, 30, is passed in. Compared with the stored 45, the untouched control would
    // look edited and overwrite it with 30.
    bindings.BindShown<float>(
        30.f, [&] { return field.shown; }, [&](const float& v) { width = v; });
    EXPECT_EQ(bindings.Store(), 0);
    EXPECT_EQ(width, 45.f);

    field.shown = 12.f;
    bindings.Store();
    EXPECT_EQ(width, 12.f);
}

TEST(ControlBindings, RebaseForgetsEarlierEdits) {
    FakeControl<int> field{1};
    int target = 1;
    ControlBindings bindings;
    bindings.Bind<int>([&] { return field.shown; }, [&](const int& v) { target = v; });
    field.shown = 2;
    // The 2 becomes the value to compare with, so the edit is dropped and the target keeps 1.
    bindings.Rebase();
    EXPECT_FALSE(bindings.AnyChanged());
    EXPECT_EQ(bindings.Store(), 0);
    EXPECT_EQ(target, 1);
}

TEST(ControlBindings, StoringAllWritesEveryCopiedValueAndOnlyChangedUncopiedOnes) {
    FakeControl<int> blur{3};
    FakeControl<QK_String> name{"Layer 1"};
    std::vector<std::string> written;
    ControlBindings bindings;
    bindings.Bind<int>([&] { return blur.shown; }, [&](const int&) { written.push_back("blur"); });
    const int nameBinding = bindings.BindUncopied<QK_String>([&] { return name.shown; },
                                                             [&](const QK_String&) { written.push_back("name"); });
    // Blur is unchanged but written, as storing all asks for; the uncopied name is skipped.
    EXPECT_EQ(bindings.Store(true), 1);
    EXPECT_EQ(written, std::vector<std::string>{"blur"});

    // The document renamed the layer, and the control follows: that is no edit of the user's.
    name.shown = "Layer 2";
    bindings.Rebase(nameBinding);
    written.clear();
    EXPECT_EQ(bindings.Store(true), 1);
    EXPECT_EQ(written, std::vector<std::string>{"blur"});

    name.shown = "Layer 3";
    written.clear();
    // The name now differs from the rebased Layer 2, so both are written, in the order of binding.
    EXPECT_EQ(bindings.Store(true), 2);
    EXPECT_EQ(written, (std::vector<std::string>{"blur", "name"}));
}

}  // namespace
