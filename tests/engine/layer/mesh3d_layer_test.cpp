#include "engine/layer/mesh3d/mesh3d_layer.h"

#include <gtest/gtest.h>

TEST(Mesh3DLayer, ACopyKeepsTheModelWhenItsFileIsGone) {
    Mesh3DLayer layer;
    layer.SetSourceMesh("/nowhere/model.obj", false);
    for (const QK_Vector3& corner : {QK_Vector3(0, 0, 0), QK_Vector3(1, 0, 0), QK_Vector3(0, 2, 3)})
        layer.Mesh()->AddPoint(corner);
    layer.Mesh()->AddFace(0, 1, 2);
    layer.SetEdgeOffset(0.25f);
    layer.f3DOptions.fShadingMode = SHADING_HATCHED;

    const std::unique_ptr<VexoLayer> duplicate = layer.DuplicateLayer();
    auto* copy = dynamic_cast<Mesh3DLayer*>(duplicate.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->SourceMesh(), "/nowhere/model.obj");
    EXPECT_EQ(copy->Mesh()->Point(2).z, 3);
    EXPECT_NE(copy->PickedFaceByID(0), nullptr);
    EXPECT_EQ(copy->PickedFaceByID(1), nullptr);
    EXPECT_EQ(copy->EdgeOffset(), 0.25f);
    EXPECT_EQ(copy->f3DOptions.fShadingMode, SHADING_HATCHED);
}
