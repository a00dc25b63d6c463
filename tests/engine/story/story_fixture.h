/*
 * Supplies the story tests with a ready document, a box builder and matchers for points and
 * bounds. The fixture makes its document the current one in director's view, and puts back both
 * globals when a test ends.
 */
#pragma once

#include <gmock/gmock.h>

#include "base/util/scope_guard.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/channel_keys.h"
#include "tests/engine/support/documents.h"

MATCHER_P2(IsAt, x, y, "") {
    *result_listener << arg.x << ", " << arg.y;
    // The tolerance suits expectations rounded to four decimals, such as 0.0577.
    return std::abs(arg.x - x) < 1e-3 && std::abs(arg.y - y) < 1e-3;
}

MATCHER_P4(Spans, left, bottom, right, top, "") {
    return ExplainMatchResult(IsAt(left, bottom), arg.fMin, result_listener) &&
           ExplainMatchResult(IsAt(right, top), arg.fMax, result_listener);
}

/// A story of one page with one panel, being edited in the director's view.
class StoryTest : public testing::Test {
protected:
    VexoLayer* Box(float width, float height, QK_Vector2 position, VexoLayer* parent) {
        VexoLayer* layer = NewBoxLayer(*fDoc, "Box", width, height, parent);
        layer->VectorMesh()->GetShape(0)->fMyStyle.fLineWidth = 0;  // It would count in the bounds.
        layer->fTranslation.SetValue(0, QK_Vector3(position));
        return layer;
    }

    // Declaration order matters: the pointers below refer into this document, and the scoped
    // globals, declared last, are restored before it is destroyed.
    std::unique_ptr<VexoDoc> fStory = NewStory();
    VexoDoc* fDoc = fStory.get();
    VexoLayer* fPage = PlixUtils::GetPage(fDoc, 0);
    VexoLayer* fPanel = PlixUtils::GetPanel(fPage, 0);
    ScopedValue<VexoDoc*> fEdited{VexoGlobals::CurrentDocument, fDoc};
    ScopedValue<int> fViewMode{VexoGlobals::PlixViewMode, PLIX_VIEW_DIRECTOR};
};
