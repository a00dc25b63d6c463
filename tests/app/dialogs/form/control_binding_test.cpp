#include "app/dialogs/form/control_binding.h"

#include <gtest/gtest.h>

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
    FakeControl<float> opacityField{opacity};
    FakeControl<QK_String> nameField{name};
    int opacityWrites = 0, nameWrites = 0;

    ControlBindings bindings;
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
    bindings.Rebase();
    EXPECT_FALSE(bindings.AnyChanged());
    EXPECT_EQ(bindings.Store(), 0);
    EXPECT_EQ(target, 1);
}

}  // namespace
