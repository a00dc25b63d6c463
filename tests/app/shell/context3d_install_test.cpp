/*
 * Checks that after start-up the global 3D context factory is set and its contexts keep render
 * hints.
 */
#include <gtest/gtest.h>

#include "media/support/pb_context_3d.h"
#include "raster3d/pb_context.h"
#include "tests/app/support/app_test.h"

using ProgramStartUp = AppTest;

TEST_F(ProgramStartUp, GivesPixelMapsOfTheThreeDDepthAContext) {
    Start();
    ASSERT_EQ(gMake3dContext, &PB_Make3dContext);
    const std::unique_ptr<IPB_Context3d> made = gMake3dContext();
    ASSERT_NE(made, nullptr);
    made->SetRenderHint(16, 1);
    // The cast is unchecked, so it relies on the factory asserted above.
    EXPECT_EQ(static_cast<CPB_Context3d&>(*made).GetRenderHint(16u), 1u);
}
