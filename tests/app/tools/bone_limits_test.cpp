// A user turns a bone with limits past them with Manipulate Bones, and the bone keeps to them in the story.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/skeleton/skeleton.h"
#include "tests/app/support/tool_test.h"

namespace {

constexpr int kFrame = 20;
constexpr float kLimit = 1.2217305f;  // 70 degrees either way of the angle at frame 0.
constexpr QK_Vector2 kElbow(-0.1f, 0.1f);

/// The small rigged story of the bone tools, its elbow held within 70 degrees either way.
class BoneLimits : public ToolTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartRiggedStory(fRig));
        M_Bone& lower = Lower();
        lower.fConstraints = true;
        lower.fMinConstraint = -kLimit;
        lower.fMaxConstraint = kLimit;
        Settle();
    }

    M_Bone& Lower() const { return *fRig->Skeleton()->GetBone(1); }

    /// Drags the lower bone by its middle round the elbow, up and on over the upper arm, far past its limit.
    void TurnTheForearmRound() {
        std::vector<QK_Point> path;
        for (int degrees = 0; degrees <= 160; degrees += 10) {
            const float angle = float(degrees) * std::numbers::pi_v<float> / 180;
            path.push_back(Seen(*fRig, kElbow + QK_Vector2(std::cos(angle), std::sin(angle)) * 0.2f));
        }
        DragThrough(path);
    }

    VexoLayer* fRig = nullptr;
};

TEST_F(BoneLimits, ATurnPastTheLimitStopsAtItInTheKeyAndInTheTryOut) {
    Doc()->SetCurFrame(kFrame);
    Settle();
    Pick("QK_ManipulateBones");
    TurnTheForearmRound();
    ASSERT_TRUE(Lower().fAnimAngle.HasKey(kFrame));
    // The key was the limit plus every step that the mouse went on past it: 9.5 where the limit is 1.22.
    EXPECT_NEAR(Lower().fAnimAngle.GetValue(kFrame), kLimit, 0.01f);
    // So the frames before it bend the arm on the way there, and not all of it by frame 10.
    Doc()->SetCurFrame(kFrame / 2);
    Settle();
    EXPECT_LT(Lower().fAngle, kLimit - 0.2f);

    // At frame 0 the drag only tries the pose out, within the same limits.
    Doc()->SetCurFrame(0);
    Settle();
    Pick("QK_ManipulateBones");
    TurnTheForearmRound();
    EXPECT_NEAR(Lower().fAngle, kLimit, 0.01f);
    EXPECT_EQ(Lower().fAnimAngle.GetValue(0), 0);
}

}  // namespace
