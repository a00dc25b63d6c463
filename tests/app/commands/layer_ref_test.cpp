/*
 * Checks that a LayerRef leads back to the very layer it was made from, even when UUIDs are shared
 * or absent, and that it falls back on the UUID once that layer has been replaced by a copy. Both
 * tests take their document from SharedAndMissingUUIDs, which holds the same four awkward layers
 * inside a group and at the top level, and compare pointers rather than names.
 */
#include <gmock/gmock.h>

#include "app/commands/layer_ref.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/documents.h"

namespace {

class LayerRefs : public testing::Test {
protected:
    LayerRefs() { VexoGlobals::InitializeGlobals(); }

    /// Two layers that share a UUID and two that have none, in a group and in the document, as a file from outside
    /// may have them: the reader keeps what the file says.
    static std::unique_ptr<VexoDoc> SharedAndMissingUUIDs() {
        VexoDoc made;
        auto* group = static_cast<GroupLayer*>(NewLayer(made, LT_GROUP, "Group"));
        // The group's layers carry a prefix so that LayerNamed can tell them from their
        // counterparts at the top level.
        for (VexoLayer* parent : {static_cast<VexoLayer*>(group), static_cast<VexoLayer*>(nullptr)}) {
            const char* prefix = parent ? "In group " : "";
            const VexoLayer* first = NewBoxLayer(made, (std::string(prefix) + "First").c_str(), 1, 1, parent);
            NewBoxLayer(made, (std::string(prefix) + "Twin").c_str(), 1, 1, parent)->SetUUID(first->UUID());
            NewBoxLayer(made, (std::string(prefix) + "Nameless").c_str(), 1, 1, parent)->SetUUID("");
            NewBoxLayer(made, (std::string(prefix) + "Nameless too").c_str(), 1, 1, parent)->SetUUID("");
        }
        return Reloaded(made);
    }
};

TEST_F(LayerRefs, EachLayerIsFoundItselfWhereAFileGaveOthersItsUUIDOrNone) {
    const std::unique_ptr<VexoDoc> doc = SharedAndMissingUUIDs();
    // These two checks make sure that the odd UUIDs survived the reload; otherwise the rest would
    // pass without testing anything.
    ASSERT_STREQ(LayerNamed(*doc, "Twin")->UUID(), LayerNamed(*doc, "First")->UUID());
    ASSERT_STREQ(LayerNamed(*doc, "Nameless")->UUID(), "");
    const auto* group = static_cast<const GroupLayer*>(LayerNamed(*doc, "Group"));
    for (const char* name : {"First", "Twin", "Nameless", "Nameless too"}) {
        VexoLayer* layer = LayerNamed(*doc, name);
        const LayerRef ref(layer);
        EXPECT_FALSE(ref.IsEmpty()) << name;
        // First and Twin share a UUID, so a search by UUID alone would return the same layer for
        // both and fail for one of them.
        EXPECT_EQ(ref.Find(doc.get()), layer) << name;
        EXPECT_TRUE(ref.Is(layer)) << name;
        EXPECT_FALSE(ref.Is(nullptr)) << name;

        VexoLayer* child = LayerNamed(*doc, (std::string("In group ") + name).c_str());
        EXPECT_EQ(LayerRef(child).FindChild(group), child) << name;
        EXPECT_EQ(LayerRef(child).Find(doc.get()), child) << name;
    }
    EXPECT_FALSE(LayerRef(LayerNamed(*doc, "Nameless")).Is(LayerNamed(*doc, "Nameless too")));

    // Remembering none finds none, also among layers without a UUID.
    EXPECT_EQ(LayerRef().Find(doc.get()), nullptr);
    EXPECT_EQ(LayerRef(nullptr).FindChild(group), nullptr);
    EXPECT_TRUE(LayerRef().Is(nullptr));
    EXPECT_FALSE(LayerRef().Is(LayerNamed(*doc, "Nameless")));
}

TEST_F(LayerRefs, ALayerPutBackAsACopyIsFoundByItsUUIDButOneWithoutAUUIDIsNot) {
    const std::unique_ptr<VexoDoc> doc = SharedAndMissingUUIDs();
    for (const char* name : {"Group", "Nameless"}) {
        VexoLayer* layer = LayerNamed(*doc, name);
        const LayerRef ref(layer);
        const QK_String uuid = layer->UUIDString();
        // As undo puts back a copy: the same UUID, elsewhere in memory.
        std::unique_ptr<VexoLayer> copy = layer->DuplicateLayer();
        // Set explicitly, so the result does not depend on which UUID DuplicateLayer gives the
        // copy.
        copy->SetUUID(uuid);
        VexoLayer* back = doc->AddLayer(std::move(copy));
        // The original lives until the end of the pass, so the copy cannot occupy its address and
        // be found by that. Group is then found through its UUID, and Nameless is not found at
        // all.
        const std::unique_ptr<VexoLayer> gone = doc->RemoveLayer(layer);
        ASSERT_TRUE(gone);
        EXPECT_EQ(ref.Find(doc.get()), uuid.IsEmpty() ? nullptr : back)
            << name << (uuid.IsEmpty() ? ": nothing tells the copy from the other layer without a UUID" : "");
    }
}

}  // namespace
