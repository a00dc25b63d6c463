/*
 * Checks how a story is put together from pages, panels, loose layers and a background sound, and
 * what each page keeps for itself: camera moves, panel style, locks and media files. The tests
 * build a small structure through PlixUtils and then ask for indices, names, bounds or reports.
 * Several read the result from a reloaded copy, to show that it survives saving. Page, panel and
 * selection indices shift as items are added, so the order of the calls matters.
 */
#include "engine/mesh/m_mesh.h"
#include "engine/story/layer_lock.h"
#include "engine/story/scene_style.h"
#include "story_fixture.h"
#include "tests/support/found.h"

using testing::ElementsAre;

namespace {

using Story = StoryTest;

TEST_F(Story, PanelsAreMaskedGroupsInAPage) {
    EXPECT_STREQ(fPage->Name(), "Scene 1");
    EXPECT_THAT(PlixUtils::PanelBounds(fPanel), Spans(-1, -0.75, 1, 0.75));
    EXPECT_TRUE(PlixUtils::PanelMesh(fPanel)->GetCurve(0)->fClosed);
    EXPECT_EQ(PlixUtils::PanelMesh(fPanel)->GetShape(0)->GetNumEdges(), 4);
    EXPECT_FALSE(PlixUtils::IsPanelOvalShaped(fPanel));

    VexoLayer* floater = Box(2, 2, {3, 0}, fPage);
    VexoLayer* second = PlixUtils::AddPanel(fPage, 2, 1.5f, false);
    // The number in a name is not the panel's index: with a loose layer beside it, the page's
    // second panel is called "Panel 3".
    EXPECT_STREQ(second->Name(), "Panel 3");
    EXPECT_EQ(AsGroup(fPage)->LayerID(second), 1);
    // The offset is a quarter of the panel's size, 2 / 4 and 1.5 / 4 downwards. The duplicate
    // below lies one such step further.
    EXPECT_THAT(second->fTranslation.GetValue(0), IsAt(0.5, -0.375));
    EXPECT_THAT(PlixUtils::PageBounds(fPage), Spans(-2.75, -4.25, 4, 4.25));

    fDoc->SetSelLayer(Box(1, 1, {}, second));
    EXPECT_EQ(PlixUtils::CurrentPanelID(fDoc), 1);
    EXPECT_THAT(PlixUtils::DuplicatePanel(fDoc, fPage, 1, true)->fTranslation.GetValue(0), IsAt(1, -0.75));
    EXPECT_EQ(PlixUtils::CountPanels(PlixUtils::GetPage(Reloaded(*fDoc).get(), 0)), 3);

    // Without its mask the group no longer counts as a panel and joins the loose layers.
    AsGroup(second)->SetGroupMask(GROUP_MASK_SHOW_ALL);
    EXPECT_THAT(PlixUtils::Floaters(fPage), ElementsAre(second, floater));
    // The parent here is no page, so nothing is added and null comes back.
    EXPECT_EQ(PlixUtils::AddPanel(floater, 1, 1, true), nullptr);
}

TEST_F(Story, OnlyABackgroundSoundMayLieBesideThePages) {
    PlixUtils::SetBackgroundAudio(fDoc, "/nowhere/theme.wav");
    EXPECT_STREQ(PlixUtils::BackgroundAudio(fDoc), "/nowhere/theme.wav");
    EXPECT_EQ(PlixUtils::CountPages(fDoc), 1);
    fDoc->SetSelLayer(fDoc->Layer(1));
    // An empty path removes the sound layer. It was selected, so the selection has to pass to the
    // page.
    PlixUtils::SetBackgroundAudio(fDoc, "");
    EXPECT_EQ(fDoc->SelLayer(), fPage);
    NewLayer(*fDoc, LT_VECTOR, "Stray");
    EXPECT_EQ(PlixUtils::CurrentPageID(fDoc), -1);
}

TEST_F(Story, EachPageKeepsItsOwnCameraMoves) {
    fDoc->fCameraZoom.SetValue(10, 5);
    PlixUtils::AddPage(fDoc);
    // The new page is current and has its own camera, so the 5 just keyed on the first page does
    // not show here.
    EXPECT_EQ(fDoc->fCameraZoom.GetValue(10), 2);
    fDoc->fCameraZoom.SetValue(10, 7);

    fDoc->SetCurFrame(9);
    // The copy goes in right after its source and becomes current, pushing the page with zoom 7
    // from index 1 to 2.
    PlixUtils::DuplicatePage(fDoc, 0);
    EXPECT_EQ(PlixUtils::CurrentPageID(fDoc), 1);
    // The document's camera channels show the current page's moves, so each page must be made
    // current before its zoom is read.
    for (const auto& [page, zoom] : {std::pair(2, 7), {0, 5}, {1, 5}}) {
        PlixUtils::SetCurrentPage(fDoc, page);
        fDoc->SetCurFrame(20);
        EXPECT_EQ(PlixUtils::CurrentPage(fDoc), PlixUtils::GetPage(fDoc, page));
        EXPECT_EQ(fDoc->fCameraZoom.GetValue(10), zoom) << page;
    }
}

TEST_F(Story, PanelsTakeTheStyleOfTheirPage) {
    SceneStyle style;
    style.fPanelFill = false;
    style.fPanelStrokeWidth = 0.03f;
    style.fPanelStyle->fLineCol.SetValue(0, QK_ColorVector(1, 0, 0, 1));
    style.fPanelStyle->fBrushName = "Not installed";
    PlixUtils::SetPageStyle(fPage, style);
    EXPECT_STREQ(PlixUtils::PageStyle(First(Reloaded(*fDoc)->Layer(0)->Children()).get())->fPanelStyle->fBrushName,
                 "Not installed");

    const M_Shape& shape = *PlixUtils::PanelMesh(fPanel)->GetShape(0);
    // The stroke is divided by the mean of the X and Y scale: 0.03 / 1.5 = 0.02. A mirrored panel
    // counts by magnitude, and a zero scale leaves the width as it is.
    for (const auto& [scale, width] : {std::pair(QK_Vector3(2, 1, 1), 0.02f), {{-1, 1, 1}, 0.03f}, {{}, 0.03f}}) {
        fPanel->fScale.SetValue(0, scale);
        PlixUtils::SetPanelInheritsDefaultStyle(fPanel, true);
        EXPECT_FLOAT_EQ(shape.fMyStyle.fLineWidth, width);
    }
    EXPECT_FALSE(shape.fHasFill);
    EXPECT_EQ(shape.fMyStyle.fLineCol.GetValue(0).r, 1);
    // The page style keeps the name of a brush that is not installed, but the shape gets none.
    EXPECT_STREQ(shape.fMyStyle.fBrushName, "");

    // Data that can't be decoded gives the default style, whose red is 0, and not the red stored
    // before.
    fPage->Metadata()->GetMessage(kSceneStyleKey)->Set("panelBrush", "not Base64!");
    EXPECT_EQ(PlixUtils::PageStyle(fPage)->fPanelStyle->fLineCol.GetValue(0).r, 0);
}

TEST_F(Story, TheNearestLockIsTheOneReported) {
    VexoLayer* art = Box(1, 1, {}, fPanel);
    EXPECT_FALSE(LockOn(art));
    for (const auto& [layer, key] :
         {std::pair(fPage, "SceneIsLocked"), {fPanel, "PanelIsLocked"}, {art, "ObjectIsLocked"}}) {
        // The locks go on from the outside in and stay on, so each pass adds one nearer to the
        // object, which must replace the previous answer.
        layer->SetLocked(true);
        EXPECT_THAT(LockOn(art).fReason, testing::HasSubstr(key));
    }
    // A hidden page takes precedence over the object's own lock, which is still set.
    fPage->SetVisible(false);
    EXPECT_EQ(LockOn(art).fSubject, fPage);
}

TEST_F(Story, FilesAreReportedByPageAndGroup) {
    VexoLayer* second = PlixUtils::AddPanel(fPage, 1, 1, true);
    fPage->SetHsvImage("/m/page.png");  // File 1, in a page that has a group 1.
    Box(1, 1, {}, fPanel)->SetHsvImage("/m/art.psd*2*");
    // This path differs from the one before only in its suffix, which the report drops. Both
    // layers share entry 2, since the second panel's file gets number 3.
    Box(1, 1, {}, fPanel)->SetHsvImage("/m/art.psd*5*");
    Box(1, 1, {}, second)->SetHsvImage("/m/art.psd*5*");
    PlixUtils::AddPage(fDoc);

    const auto info = PlixUtils::GetMediaFileInfo(fDoc);
    EXPECT_STREQ(info->GetMessage("2")->GetString("Name"), "Scene 2");
    // Pages are keyed from 1. Inside a page the two panels take keys 0 and 1, and files are
    // numbered on from 2 across the panels and then the page, so no file hides a group.
    const QK_Message& page = *info->GetMessage("1");
    EXPECT_EQ(page.GetMessage("0")->CountKeys(), 3);
    EXPECT_STREQ(page.GetMessage("0")->GetString("2"), "/m/art.psd");
    EXPECT_STREQ(page.GetMessage("1")->GetString("3"), "/m/art.psd");
    EXPECT_STREQ(page.GetString("4"), "/m/page.png");
    EXPECT_TRUE(page.HasKey("BM__4"));
}

}  // namespace
