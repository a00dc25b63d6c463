// A long day's work on the sample story, in the program's own window: some two hundred edits chosen at random from
// a fixed seed, with the tools' drags and the menus' commands. After every edit the document is sound; after every
// round undo takes it back to the round's start and redo forward to its end, and what it saves reads back and saves
// again to the same bytes, but for the time of the save. A failure names the seed and the step; PANELVIA_LONG_EDIT_SEED
// replays another seed, PANELVIA_LONG_EDIT_ACTIONS makes the day longer (the target long_edit runs 20,000), and
// PANELVIA_LONG_EDIT_KEEP and PANELVIA_LONG_EDIT_RESUME replay the round that failed, or go on from it for as many
// edits as PANELVIA_LONG_EDIT_ACTIONS asks.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command_table.h"
#include "app/commands/undoable_edit.h"
#include "app/shell/document_files.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "base/result_codes.h"
#include "base/util/sanitizers.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dialog.h"
#include "tests/app/support/tool_test.h"
#include "tests/engine/support/documents.h"
#include "tests/support/found.h"
#include "tests/support/project_paths.h"

namespace {

constexpr unsigned kDefaultSeed = 20261228;
#if PANELVIA_THREAD_SANITIZER
// The sanitizers make each step several times slower, and this one most; a few rounds still check every edit under
// them.
constexpr int kRounds = 2;
#elif PANELVIA_ADDRESS_SANITIZER
constexpr int kRounds = 4;
#else
constexpr int kRounds = 16;
#endif
/// Few enough that no round's steps, some of which make two undo steps, outrun the undo history.
constexpr int kStepsPerRound = 12;
/// The story's size, in layers, above which the day turns to deleting. Duplicating outweighs deleting, so a long day
/// would otherwise grow the story without end, and each round's checks with it. The usual day stays below it.
constexpr int kMostLayers = 150;

/// As many rounds as PANELVIA_LONG_EDIT_ACTIONS asks edits of, for the long run, or else the usual number.
int Rounds() {
    const char* actions = std::getenv("PANELVIA_LONG_EDIT_ACTIONS");
    if (!actions || !*actions)
        return kRounds;
    const long wanted = std::strtol(actions, nullptr, 10);
    return int(std::clamp<long>((wanted + kStepsPerRound - 1) / kStepsPerRound, 1, INT_MAX / kStepsPerRound));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The first line on which two texts differ, with both versions of it, or empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b)
        return "";
    std::istringstream left(a), right(b);
    std::string one, other;
    for (int line = 1;; ++line) {
        const bool more = bool(std::getline(left, one));
        const bool moreOther = bool(std::getline(right, other));
        if (!more && !moreOther)
            return "they differ in their line ends";
        if (one != other || more != moreOther)
            return "line " + std::to_string(line) + ":\n  " + (more ? one : "(end)") + "\n  " +
                   (moreOther ? other : "(end)");
    }
}

/// The text without the lines that hold one of the marks; every line that stays ends in a line feed. The stories
/// run to tens of thousands of lines and each round filters several, so the lines are views, not copies.
std::string WithoutLinesOf(std::string_view text, std::initializer_list<std::string_view> marks) {
    std::string kept;
    kept.reserve(text.size() + 1);
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (std::ranges::none_of(marks, [&](std::string_view mark) { return line.find(mark) != line.npos; }))
            kept.append(line).push_back('\n');
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return kept;
}

/// Without what the views and the timeline keep in the layers' metadata for themselves: where each page was last seen
/// from, and where the timeline last drew each row's icons for its presses. They follow the user's looking about,
/// not the artist's work, and undo leaves them as they are.
std::string WithoutViewState(const std::string& text) {
    return WithoutLinesOf(text,
                          {"\"_visibilityRect\"", "\"_lockRect\"", "\"director_view_offset\"", "\"director_view_zoom\"",
                           "\"camera_view_offset\"", "\"camera_view_zoom\"", "\"last_edited_panel\""});
}

/// Without the time of the save in the heading.
std::string WithoutSaveTime(const std::string& text) {
    return WithoutLinesOf(text, {"### Created: "});
}

class LongEdit : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // A thumbnail is a picture of the view, which a document read again elsewhere cannot draw the same.
        VexoGlobals::DocumentThumbnailSize = 0;
        const std::filesystem::path startup = BuildPath("resources/Support/Templates/Startup");
        const std::filesystem::path folder = fHome.Path("story");
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(startup))
            std::filesystem::copy(entry.path(), folder / entry.path().filename());
        fPath = (folder / "StartupFile.plix").string();
        fReopenedPath = (folder / "Reopened.plix").string();
        if (const char* seed = std::getenv("PANELVIA_LONG_EDIT_SEED"))
            fSeed = unsigned(std::strtoul(seed, nullptr, 10));
        fRandom.seed(fSeed);
        if (const char* resume = std::getenv("PANELVIA_LONG_EDIT_RESUME"))
            Resume(resume);
        std::printf("long edit: seed %u\n", fSeed);
    }

    /// Opens the story afresh, with an empty history.
    void Reopen() {
        Send(Msg::Close);
        Send(Msg::Open, fPath);
        ASSERT_NE(Doc(), nullptr);
        ASSERT_TRUE(PlixUtils::IsPlixDocument(Doc()));
        fView = Window().GetMainLayer()->CurEditView();
        ASSERT_NE(fView, nullptr);
        ASSERT_FALSE(Doc()->IsUndoable());
    }

    // Choices

    int Below(int count) { return count <= 0 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(fRandom); }
    float Between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(fRandom); }
    bool Toss() { return Below(2) == 1; }

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }
    static std::vector<VexoLayer*> Panels() { return Page() ? PlixUtils::Panels(Page()) : std::vector<VexoLayer*>{}; }

    VexoLayer* AnyPanel() {
        const std::vector<VexoLayer*> panels = Panels();
        return panels.empty() ? nullptr : panels[size_t(Below(int(panels.size())))];
    }

    /// Something that a panel holds, at any depth.
    VexoLayer* AnyContent() {
        std::vector<VexoLayer*> contents;
        for (VexoLayer* panel : Panels()) {
            for (VexoLayer* layer : PlixUtils::PanelContents(panel)) {
                contents.push_back(layer);
                ForEachLayer(layer->Children(), [&](VexoLayer& inner) { contents.push_back(&inner); });
            }
        }
        return contents.empty() ? nullptr : contents[size_t(Below(int(contents.size())))];
    }

    VexoLayer* AnyLayer() { return Toss() ? AnyPanel() : AnyContent(); }

    /// Inside the view, where the mouse can reach.
    QK_Point Reachable(QK_Point point) const {
        return {std::clamp(point.x, 4, fView->Width() - 5), std::clamp(point.y, 4, fView->Height() - 5)};
    }

    QK_Point SeenAt(VexoLayer& layer, QK_Vector2 point) const { return Reachable(Seen(layer, point)); }

    QK_Point CenterOf(VexoLayer& layer) const {
        const QK_BBox box = PlixUtils::LayerBounds(&layer);
        if (box.IsEmpty())
            return SeenAt(layer, {0, 0});
        return SeenAt(layer, {(box.fMin.x + box.fMax.x) / 2, (box.fMin.y + box.fMax.y) / 2});
    }

    /// A menu item that is greyed out does nothing.
    static void SendIfEnabled(int code) {
        bool enabled = false;
        ForEachCommand([&](const Command& command) {
            if (command.Handles(code))
                enabled = !command.fIsEnabled || command.fIsEnabled(AppHost::Current());
        });
        if (enabled)
            Send(code);
    }

    void Pick(const char* table) {
        ScriptManager& scripts = *AppHost::Current().Scripts();
        for (int i = 0; i < scripts.CountTools(); ++i) {
            if (scripts.Tool(i) && scripts.Tool(i)->fTableName == table) {
                Send(Msg::FirstTool + i);
                return;
            }
        }
        FAIL() << table << " is not among the tools";
    }

    static void Select(VexoLayer* layer) {
        Doc()->SetSelLayer(layer);
        Settle();
    }

    // Edits

    void NewPanelCommand() { SendIfEnabled(Msg::NewPanel); }

    void DrawPanel() {
        if (!Page())
            return;
        Pick("QK_AddPanel");
        const float x = Between(-1.5f, 1.2f);
        const float y = Between(-0.7f, 0.9f);
        DragThrough({SeenAt(*Page(), {x, y}), SeenAt(*Page(), {x + Between(0.2f, 0.6f), y - Between(0.2f, 0.6f)})});
    }

    void CutPanel() {
        VexoLayer* panel = AnyPanel();
        if (!panel)
            return;
        Pick("QK_CutPanels");
        const QK_BBox box = PlixUtils::PanelBounds(panel);
        const float across = Between(0.3f, 0.7f);
        if (Toss()) {
            const float x = box.fMin.x + across * (box.fMax.x - box.fMin.x);
            DragThrough({SeenAt(*panel, {x, box.fMax.y + 0.1f}), SeenAt(*panel, {x, box.fMin.y - 0.1f})});
        } else {
            const float y = box.fMin.y + across * (box.fMax.y - box.fMin.y);
            DragThrough({SeenAt(*panel, {box.fMin.x - 0.1f, y}), SeenAt(*panel, {box.fMax.x + 0.1f, y})});
        }
    }

    void MoveLayer() {
        VexoLayer* panel = AnyPanel();
        if (!panel)
            return;
        Pick("QK_Move");
        const QK_Point from = CenterOf(*panel);
        const QK_Point by(Below(121) - 60, Below(81) - 40);
        DragThrough({from, from + QK_Point(by.x / 2, by.y / 2), Reachable(from + by)});
    }

    /// A layer selected with the move tool, for a drag of one of its handles, and its box; null when it has none.
    VexoLayer* WithHandles(QK_BBox& box) {
        VexoLayer* layer = AnyLayer();
        if (!layer)
            return nullptr;
        Select(layer);
        Pick("QK_Move");
        box = PlixUtils::LayerBounds(layer);
        return box.IsEmpty() ? nullptr : layer;
    }

    void ScaleLayer() {
        QK_BBox box;
        VexoLayer* layer = WithHandles(box);
        if (!layer)
            return;
        const float factor = Between(0.7f, 1.4f);
        const QK_Vector2 center((box.fMin.x + box.fMax.x) / 2, (box.fMin.y + box.fMax.y) / 2);
        const QK_Vector2 corner(box.fMax.x, box.fMax.y);
        DragThrough({Seen(*layer, corner), SeenAt(*layer, center + (corner - center) * factor)});
    }

    void RotateLayer() {
        QK_BBox box;
        VexoLayer* layer = WithHandles(box);
        if (!layer)
            return;
        // The handle stands above the middle of the top edge.
        const QK_Point left = Seen(*layer, {box.fMin.x, box.fMax.y});
        const QK_Point right = Seen(*layer, {box.fMax.x, box.fMax.y});
        const QK_Point handle((left.x + right.x) / 2, std::min(left.y, right.y) - 24);
        DragThrough({handle, Reachable(handle + QK_Point(Below(81) - 40, Below(21)))});
    }

    void Freehand() {
        VexoLayer* panel = AnyPanel();
        if (!panel)
            return;
        Select(panel);
        Pick("QK_Freehand");
        const QK_BBox box = PlixUtils::PanelBounds(panel);
        const auto inside = [&] {
            return SeenAt(*panel, {Between(box.fMin.x, box.fMax.x), Between(box.fMin.y, box.fMax.y)});
        };
        DragThrough({inside(), inside(), inside(), inside(), inside()});
    }

    void AddText() {
        VexoLayer* panel = AnyPanel();
        if (!panel || ScriptInterface::CheckIfLocked(panel, false))
            return;
        Pick("QK_Text");
        VexoGlobals::InsertText.fText = "Line " + std::to_string(fStep);
        const QK_BBox box = PlixUtils::PanelBounds(panel);
        const QK_Point at = SeenAt(*panel, {(box.fMin.x + box.fMax.x) / 2, (box.fMin.y + box.fMax.y) / 2});
        WhenModal([](QK_Wnd& dialog) {
            Click(dynamic_cast<QK_Dialog&>(*dialog.Layer(dialog.CountLayers() - 1)).DefaultButton());
        });
        Click({fView, at});
        Settle();
        // A click on a text already there edits it in place, with no dialog.
        StopWaitingForModal();
    }

    void AddPage() { SendIfEnabled(Toss() ? Msg::AddScene : Msg::DuplicateScene); }
    void DeletePage() { SendIfEnabled(Msg::DeleteScene); }
    void TurnPage() { Send(Toss() ? Msg::NextScene : Msg::PreviousScene); }

    void DuplicateLayer() {
        if (Toss()) {
            Select(AnyPanel());
            SendIfEnabled(Msg::DuplicatePanel);
        } else if (VexoLayer* layer = AnyContent()) {
            // As a script does it: the duplication leaves the undo step to its caller.
            const UndoableEdit edit(Doc(), layer->Parent(), kAfterAddOrRemove);
            if (edit)
                ScriptInterface(Doc(), fView).DuplicateLayer(layer);
        }
    }

    void DeleteLayer() {
        Select(AnyLayer());
        SendIfEnabled(Msg::Clear);
    }

    void MoveFrame() {
        constexpr int kMoves[] = {Msg::FirstFrame, Msg::NextFrame, Msg::PreviousFrame, Msg::ForwardOneSecond,
                                  Msg::BackOneSecond};
        Send(kMoves[Below(std::ssize(kMoves))]);
    }

    void KeyAtAnotherFrame() {
        Send(Toss() ? Msg::ForwardOneSecond : Msg::NextFrame);
        MoveLayer();
    }

    void CopyPaste() {
        Select(AnyLayer());
        SendIfEnabled(Toss() ? Msg::Copy : Msg::Cut);
        SendIfEnabled(Msg::Paste);
    }

    void Group() {
        VexoLayer* layer = AnyContent();
        if (!layer)
            return;
        ScriptInterface context(Doc(), fView);
        context.SetSelLayer(layer);
        const QK_String uuid = layer->UUID();
        VexoLayer* group = context.CreateNewLayer(LT_GROUP);
        // A new layer's undo step holds the whole document, which it may have made anew.
        if (VexoLayer* again = Doc()->LayerByUUID(uuid.Buffer(), true); again && group)
            context.PlaceLayerInGroup(again, group);
        Settle();
    }

    void Ungroup() {
        std::vector<VexoLayer*> groups;
        for (VexoLayer* panel : Panels()) {
            ForEachLayer(panel->Children(), [&](VexoLayer& layer) {
                if (layer.LayerType() == LT_GROUP && !PlixUtils::IsPanel(&layer))
                    groups.push_back(&layer);
            });
        }
        if (groups.empty())
            return;
        VexoLayer* group = groups[size_t(Below(int(groups.size())))];
        ScriptInterface context(Doc(), fView);
        {
            const UndoableEdit edit(Doc(), group->Parent(), kAfterAddOrRemove);
            if (!edit)
                return;
            while (!group->Children().empty())
                context.PlaceLayerBehindAnother(Last(group->Children()).get(), group);
        }
        context.DeleteLayer(group);
        Settle();
    }

    void Rename() {
        VexoLayer* layer = AnyLayer();
        if (!layer)
            return;
        const UndoableEdit edit(Doc(), layer, kRefreshPanels);
        if (edit)
            layer->SetName(("Renamed " + std::to_string(fStep)).c_str());
    }

    void ToggleVisibility() {
        Select(AnyLayer());
        SendIfEnabled(Msg::ToggleSelectionVisibility);
    }

    void Undo() { SendIfEnabled(Msg::Undo); }
    void Redo() { SendIfEnabled(Msg::Redo); }

    struct Edit {
        const char* fName;
        void (LongEdit::*fRun)();
    };

    /// Each edit is as likely as the next; some come twice, for an artist does them more often.
    static std::span<const Edit> Edits() {
        static constexpr Edit kEdits[] = {
            {"new panel", &LongEdit::NewPanelCommand},
            {"draw a panel", &LongEdit::DrawPanel},
            {"cut a panel", &LongEdit::CutPanel},
            {"move", &LongEdit::MoveLayer},
            {"move", &LongEdit::MoveLayer},
            {"scale", &LongEdit::ScaleLayer},
            {"rotate", &LongEdit::RotateLayer},
            {"freehand", &LongEdit::Freehand},
            {"freehand", &LongEdit::Freehand},
            {"text", &LongEdit::AddText},
            {"add a page", &LongEdit::AddPage},
            {"delete a page", &LongEdit::DeletePage},
            {"turn the page", &LongEdit::TurnPage},
            {"duplicate a layer", &LongEdit::DuplicateLayer},
            {"delete a layer", &LongEdit::DeleteLayer},
            {"key at another frame", &LongEdit::KeyAtAnotherFrame},
            {"move the frame", &LongEdit::MoveFrame},
            {"copy and paste", &LongEdit::CopyPaste},
            {"group", &LongEdit::Group},
            {"ungroup", &LongEdit::Ungroup},
            {"rename", &LongEdit::Rename},
            {"show or hide", &LongEdit::ToggleVisibility},
            {"undo", &LongEdit::Undo},
            {"undo", &LongEdit::Undo},
            {"redo", &LongEdit::Redo},
        };
        return kEdits;
    }

    /// What the day does while the story is larger than kMostLayers.
    static std::span<const Edit> ShrinkingEdits() {
        static constexpr Edit kEdits[] = {
            {"delete a page", &LongEdit::DeletePage},
            {"delete a layer", &LongEdit::DeleteLayer},
        };
        return kEdits;
    }

    static int LayerCount() {
        int count = 0;
        ForEachLayer(Doc()->Layers(), [&](VexoLayer&) { ++count; });
        return count;
    }

    // Checks

    /// Every layer knows its parent and its document, and the selection names layers that are there.
    static void ExpectSound() {
        VexoDoc& doc = *Doc();
        const std::function<void(LayerSpan, VexoLayer*)> walk = [&](LayerSpan layers, VexoLayer* parent) {
            for (const auto& layer : layers) {
                ASSERT_EQ(layer->Parent(), parent) << layer->Name();
                ASSERT_EQ(layer->Doc(), &doc) << layer->Name();
                walk(layer->Children(), layer.get());
            }
        };
        walk(doc.Layers(), nullptr);
        ASSERT_NE(Page(), nullptr);
        if (doc.SelLayer()) {
            ASSERT_TRUE(doc.IsLayerValid(doc.SelLayer()));
        }
        for (int i = 0; i < doc.CountSelectedLayers(); ++i)
            ASSERT_TRUE(doc.IsLayerValid(doc.GetSelectedLayer(i))) << i;
    }

    /// Where the editor stands: the current page and frame, which undo need not bring back.
    struct Place {
        int fPage;
        int fFrame;
    };

    static Place Here() { return {PlixUtils::CurrentPageID(Doc()), Doc()->CurFrame()}; }

    /// What a save would write at that place, less the views' state.
    static std::string TextAt(Place place) {
        if (PlixUtils::CurrentPageID(Doc()) != place.fPage)
            PlixUtils::SetCurrentPage(Doc(), place.fPage);
        Doc()->SetCurFrame(place.fFrame);
        // As after any change, the length follows the current page.
        Send(Msg::RefreshControls);
        return WithoutViewState(DocumentText(*Doc()));
    }

    /// Saves from the window, reads the file into a second document, and saves that beside it.
    void ExpectSaveSurvivesReopening() {
        Send(Msg::Save);
        ASSERT_FALSE(Doc()->IsDirty());
        const std::string saved = WithoutSaveTime(ReadFile(fPath));
        QK_String error;
        std::unique_ptr<VexoDoc> reopened = OpenDocument(fPath.c_str(), &error);
        ASSERT_TRUE(reopened && !reopened->IsCorrupt()) << error.Buffer();
        reopened->SetPath(fReopenedPath.c_str());
        ASSERT_EQ(reopened->Save(SaveCaption("Plix")), kResultOk);
        const std::string difference = FirstDifference(saved, WithoutSaveTime(ReadFile(fReopenedPath)));
        ASSERT_TRUE(difference.empty()) << "the reopened story saves otherwise, at " << difference;
    }

    /// With PANELVIA_LONG_EDIT_KEEP naming a folder, each round leaves there the story and the choices as they stood
    /// at its start, so that PANELVIA_LONG_EDIT_RESUME with that folder replays a failing round at once.
    void KeepRoundStart() const {
        const char* keep = std::getenv("PANELVIA_LONG_EDIT_KEEP");
        if (!keep)
            return;
        const std::filesystem::path folder = keep;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(fPath, folder / "round.plix", std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "round.state") << fStep << '\n' << fRandom << '\n' << fSeed << '\n';
    }

    void Resume(const std::filesystem::path& folder) {
        std::filesystem::copy_file(folder / "round.plix", fPath, std::filesystem::copy_options::overwrite_existing);
        std::ifstream state(folder / "round.state");
        state >> fStep >> fRandom;
        // The seed follows; rounds kept by older builds have none.
        if (unsigned seed = 0; state >> seed)
            fSeed = seed;
        std::printf("long edit: resumed at step %d\n", fStep);
    }

    void Round() {
        KeepRoundStart();
        const Place atStart = Here();
        const std::string start = TextAt(atStart);
        std::string steps;
        for (int i = 0; i < kStepsPerRound; ++i, ++fStep) {
            const std::span<const Edit> edits = LayerCount() > kMostLayers ? ShrinkingEdits() : Edits();
            const Edit& edit = edits[size_t(Below(int(edits.size())))];
            SCOPED_TRACE(testing::Message() << "seed " << fSeed << ", step " << fStep << ": " << edit.fName);
            steps += std::string(steps.empty() ? "" : ", ") + edit.fName;
            (this->*edit.fRun)();
            ASSERT_NO_FATAL_FAILURE(ExpectSound());
        }
        SCOPED_TRACE(testing::Message() << "seed " << fSeed << ", the round that ended at step " << fStep << ": "
                                        << steps);
        const Place atEnd = Here();
        const std::string end = TextAt(atEnd);
        int undone = 0;
        while (Doc()->IsUndoable()) {
            Send(Msg::Undo);
            ++undone;
            ASSERT_NO_FATAL_FAILURE(ExpectSound());
        }
        ASSERT_LT(undone, VexoDoc::kMaxUndoLevels) << "the round outran the history";
        std::string difference = FirstDifference(start, TextAt(atStart));
        ASSERT_TRUE(difference.empty()) << "undone " << undone << " times, the story differs from the start at "
                                        << difference;
        // As far forward as the round went: an undo at its end leaves more to redo.
        for (int i = 0; i < undone; ++i) {
            Send(Msg::Redo);
            ASSERT_NO_FATAL_FAILURE(ExpectSound());
        }
        difference = FirstDifference(end, TextAt(atEnd));
        ASSERT_TRUE(difference.empty()) << "redone, the story differs from the end at " << difference;
        ASSERT_NO_FATAL_FAILURE(ExpectSaveSurvivesReopening());
    }

    unsigned fSeed = kDefaultSeed;
    std::mt19937 fRandom;
    int fStep = 0;
    std::string fPath;
    std::string fReopenedPath;
};

TEST_F(LongEdit, ADayOfRandomEditsKeepsTheStorySoundUndoableAndSavedAsItIs) {
    ASSERT_NO_FATAL_FAILURE(Reopen());
    const int rounds = Rounds();
    // A resumed day goes on from the step of its round.
    const int lastStep = fStep + rounds * kStepsPerRound;
    for (int round = 0; round < rounds; ++round) {
        if (rounds > kRounds && round % 50 == 0) {
            std::printf("long edit: %d of %d edits\n", fStep, lastStep);
            std::fflush(stdout);
        }
        ASSERT_NO_FATAL_FAILURE(Round());
        ASSERT_NO_FATAL_FAILURE(Reopen());
    }
    // The user was told of nothing going wrong, such as a lock in the way.
    for (const std::string& alert : fAlerts->Take())
        ADD_FAILURE() << alert;
}

}  // namespace
