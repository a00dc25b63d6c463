// Writes the story that the program opens at first start, and the page-layout templates of the New dialog.
//
//     make_sample_story ART_FOLDER SUPPORT_FOLDER
//
// The art is drawn as SVG in ART_FOLDER; the tune is made here; the word balloons are those of SUPPORT_FOLDER. The
// documents go to its Templates/ folder: the story into Startup/, each template into a folder of its own with its
// "template.json".

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "base/io/file_replacement.h"
#include "base/io/qk_path.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/outline/text_obj.h"
#include "engine/story/plix_utils.h"
#include "engine/story/scene_style.h"
#include "engine/story/story_settings.h"
#include "engine/style/m_style.h"
#include "engine/support_folder_host.h"
#include "engine/vexo_globals.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kFps = 24;
constexpr rgb_color kInk = {43, 45, 66, 255};
constexpr rgb_color kPaper = {251, 246, 236, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr float kBorderWidth = 0.012f;  // Document units.

/// The camera's view angle when nothing is zoomed, in radians, and its distance from the page.
constexpr float kFieldOfView = 1.0471976f;
constexpr float kCameraDistance = VexoDoc::kDefaultCameraZ;

/// Where the art is, and what was wrong; empty while nothing was.
struct Build {
    QK_Path fArt;
    QK_String fFailure;
};

// Pages and panels

std::unique_ptr<VexoDoc> NewStoryDocument() {
    auto doc = std::make_unique<VexoDoc>();
    doc->SetShape(kWidth, kHeight);
    doc->SetFps(kFps);
    doc->SetBackCol(kPaper);
    auto pages = VexoLayer::CreateLayer(LT_SWITCH);
    pages->SetName("Page Switch");
    doc->AddLayer(std::move(pages));
    return doc;
}

/// A page without panels, whose panels will have our border.
VexoLayer* AddBarePage(VexoDoc& doc, const char* name) {
    VexoLayer* page = PlixUtils::AddPage(&doc);
    page->SetName(name);
    PlixUtils::PageSwitch(&doc)->SetValue(0, name);
    for (VexoLayer* panel : PlixUtils::Panels(page))
        AsGroup(page)->RemoveLayer(panel, true);
    SceneStyle style;
    style.fPanelStrokeWidth = kBorderWidth;
    style.fPanelStyle->fFillCol.SetValue(0, kWhite);
    style.fPanelStyle->fLineCol.SetValue(0, kInk);
    PlixUtils::SetPageStyle(page, style);
    PlixUtils::SetPageBackgroundColor(page, kPaper);
    return page;
}

/// `center` and the size are in document units; the frame is two units high.
VexoLayer* AddPanelAt(VexoDoc& doc, VexoLayer* page, const char* name, QK_Vector2 center, float width, float height) {
    doc.SetSelLayer(page, false, true);
    VexoLayer* panel = PlixUtils::AddPanel(page, width, height, true);
    panel->SetName(name);
    panel->fTranslation.SetValue(0, QK_Vector3(center.x, center.y, 0));
    return panel;
}

// Art

/// Imports a drawing into the panel, `width` units wide with its middle at `center` in the panel.
VexoLayer* AddArt(Build& build, VexoDoc& doc, VexoLayer* panel, const char* file, float width, QK_Vector2 center = {}) {
    doc.SetSelLayer(PlixUtils::PanelMaskLayer(panel), false, true);
    const QK_Path path = build.fArt.Child(file);
    if (!doc.ImportSVG(path, true, nullptr, false, true, nullptr, true)) {
        build.fFailure = "Could not import " + path;
        return nullptr;
    }
    VexoLayer* art = doc.SelLayer();
    art->SetName(QK_Path(file).BaseName());
    // The importer's wobble suits tracings, not clean art.
    static_cast<MeshLayer*>(art)->fNoiseAmp = 0;
    art->fVisibility.Clear(0);
    art->fVisibility.SetValue(0, true);
    const QK_BBox bounds = art->Bounds(0);
    const float scale = width / std::max(bounds.Extent().x, kEpsilon);
    art->fScale.SetValue(0, {scale, scale, scale});
    art->fTranslation.SetValue(0, QK_Vector3(center.x, center.y, 0));
    return art;
}

/// Bold text in our ink, without a balloon.
InsertTextParams TextParams(const char* text, rgb_color color) {
    InsertTextParams params = VexoGlobals::InsertText;
    params.fFontName = "DejaVu Sans Bold";
    params.fText = text;
    params.fFillCol = color;
    params.fStroke = false;
    params.fBalloonStyle = "";
    return params;
}

/// Puts the text into the panel, and scales it by what its bounds should measure along x (or else y).
TextLayer* PlaceText(VexoDoc& doc, VexoLayer* panel, const InsertTextParams& params, QK_Vector2 center,
                     std::optional<float> width, float height = 0) {
    doc.SetSelLayer(PlixUtils::PanelMaskLayer(panel), false, true);
    TextLayer* layer = PlixUtils::AddTextLayer(&doc, &params);
    layer->UpdateMesh();
    const QK_Vector3 extent = layer->Bounds(0).Extent();
    const float scale = width ? *width / std::max(extent.x, kEpsilon) : height / std::max(extent.y, kEpsilon);
    layer->fScale.SetValue(0, {scale, scale, scale});
    layer->fTranslation.SetValue(0, QK_Vector3(center.x, center.y, 0));
    return layer;
}

/// Text in the panel, `size` units high a line, with its middle at `center` in the panel.
TextLayer* AddText(VexoDoc& doc, VexoLayer* panel, const char* text, QK_Vector2 center, float size,
                   rgb_color color = kInk) {
    const InsertTextParams params = TextParams(text, color);
    const int lines = int(std::count(params.fText.View().begin(), params.fText.View().end(), '\n')) + 1;
    return PlaceText(doc, panel, params, center, std::nullopt, size * lines);
}

/// Text in a word balloon of the style given, `width` units wide with its middle at `center` in the panel.
TextLayer* AddBalloon(VexoDoc& doc, VexoLayer* panel, const char* text, const char* style, QK_Vector2 center,
                      float width, bool flipped = false) {
    InsertTextParams params = TextParams(text, kInk);
    params.fBalloonStyle = style;
    params.fBalloonLineCol = kInk;
    params.fBalloonFillCol = kWhite;
    params.fBalloonFlipH = flipped;
    // A caption is a box that stretches to its text; the others keep their drawn shape.
    params.fBalloonSizeProportional = QK_String(style) != "caption";
    return PlaceText(doc, panel, params, center, width);
}

// Motion

/// Keys a channel at each frame, with the interpolation given.
template <class Channel, class Value>
void KeyAt(Channel& channel, std::initializer_list<std::pair<int, Value>> keys, int mode = INTERP_SMOOTH) {
    for (const auto& [frame, value] : keys) {
        channel.SetValue(frame, value);
        channel.SetKeyInterp(frame, mode, InterpSetting::kDefaultVal1, InterpSetting::kDefaultVal2);
    }
}

/// The camera's zoom that makes a stretch `height` units high fill the frame.
float ZoomToShow(float height) {
    return kFieldOfView / (2 * std::atan(height / 2 / kCameraDistance));
}

/// A camera stop point: the camera looks at `center`, `height` units high, from `frame` for `hold` frames.
void CameraStop(VexoDoc& doc, int frame, int hold, QK_Vector2 center, float height) {
    doc.fCameraTrack.SetValue(frame, QK_Vector3(center.x, center.y, kCameraDistance));
    doc.fCameraZoom.SetValue(frame, ZoomToShow(height));
    doc.fCameraRoll.SetValue(frame, 0.0f);
    for (AnimChannel* channel :
         std::initializer_list<AnimChannel*>{&doc.fCameraTrack, &doc.fCameraZoom, &doc.fCameraRoll}) {
        InterpSetting interp;
        channel->GetKeyInterp(frame, interp);
        interp.interpMode = INTERP_EASE;
        interp.hold = hold;
        channel->SetKeyInterp(frame, interp);
    }
}

/// A page's transition takes the story from it to the next page.
void EndWithTransition(VexoLayer* page, int transition, int frames) {
    page->Metadata()->Set(kTransitionKey, transition);
    page->Metadata()->Set(kTransitionDurationKey, frames);
}

// The story

constexpr int kCrossfade = 100;
constexpr int kIrisWipe = 105;

void BuildMorningPage(Build& build, VexoDoc& doc) {
    VexoLayer* page = AddBarePage(doc, "A Windy Morning");
    EndWithTransition(page, kIrisWipe, 18);
    VexoLayer* meadow = AddPanelAt(doc, page, "Meadow", {0, 0.43f}, 3.3f, 1.05f);
    AddArt(build, doc, meadow, "meadow.svg", 3.3f);
    VexoLayer* cloud = AddArt(build, doc, meadow, "cloud.svg", 0.45f, {-1.2f, 0.3f});
    VexoLayer* cloud2 = AddArt(build, doc, meadow, "cloud.svg", 0.32f, {0.2f, 0.36f});
    if (!cloud || !cloud2)
        return;
    KeyAt(cloud->fTranslation, {std::pair(0, QK_Vector3(-1.3f, 0.3f, 0)), {144, QK_Vector3(-0.6f, 0.3f, 0)}},
          INTERP_LINEAR);
    KeyAt(cloud2->fTranslation, {std::pair(0, QK_Vector3(0.1f, 0.36f, 0)), {144, QK_Vector3(0.55f, 0.36f, 0)}},
          INTERP_LINEAR);
    AddText(doc, meadow, "The Runaway Kite", {-0.55f, 0.3f}, 0.13f);

    VexoLayer* girl = AddPanelAt(doc, page, "Mia", {-0.85f, -0.53f}, 1.6f, 0.8f);
    AddArt(build, doc, girl, "girl.svg", 1.6f);
    AddBalloon(doc, girl, "What a wind!", "speech", {-0.42f, 0.2f}, 0.62f, true);

    VexoLayer* sky = AddPanelAt(doc, page, "Up High", {0.85f, -0.53f}, 1.6f, 0.8f);
    AddArt(build, doc, sky, "sky.svg", 1.6f);
    VexoLayer* kite = AddArt(build, doc, sky, "kite.svg", 0.28f, {0.1f, 0.05f});
    if (!kite)
        return;
    KeyAt(kite->fTranslation, {std::pair(0, QK_Vector3(0.1f, 0.05f, 0)),
                               {36, QK_Vector3(0.25f, 0.12f, 0)},
                               {72, QK_Vector3(0.05f, 0.02f, 0)},
                               {108, QK_Vector3(0.3f, 0.15f, 0)},
                               {144, QK_Vector3(0.15f, 0.08f, 0)}});
    KeyAt(kite->fRotationZ, {std::pair(0, 0.15f), {36, -0.2f}, {72, 0.2f}, {108, -0.15f}, {144, 0.1f}});

    CameraStop(doc, 0, 30, {-0.35f, 0.43f}, 1.15f);
    CameraStop(doc, 54, 40, {-0.85f, -0.53f}, 0.9f);
    CameraStop(doc, 110, 34, {0, 0}, 2.0f);
    PlixUtils::SetPageDuration(page, 144);
}

void BuildGustPage(Build& build, VexoDoc& doc) {
    VexoLayer* page = AddBarePage(doc, "The Gust");
    EndWithTransition(page, kCrossfade, 12);
    VexoLayer* gust = AddPanelAt(doc, page, "Gust", {-1.17f, 0}, 1.1f, 1.8f);
    AddArt(build, doc, gust, "gust.svg", 1.1f);
    AddBalloon(doc, gust, "Whoa!", "shout", {-0.12f, 0.55f}, 0.7f, true);

    VexoLayer* snap = AddPanelAt(doc, page, "Snap", {0, 0}, 1.1f, 1.8f);
    AddArt(build, doc, snap, "snap.svg", 1.1f);
    TextLayer* sound = AddText(doc, snap, "SNAP!", {0, 0.05f}, 0.2f, {230, 57, 70, 255});
    KeyAt(sound->fScale, {std::pair(40, QK_Vector3(0.2f, 0.2f, 0.2f)), {52, sound->fScale.GetValue(0)}},
          INTERP_EASE_OUT);
    KeyAt(sound->fRotationZ, {std::pair(40, -0.6f), {52, 0.12f}}, INTERP_EASE_OUT);

    VexoLayer* away = AddPanelAt(doc, page, "Away", {1.17f, 0}, 1.1f, 1.8f);
    AddArt(build, doc, away, "away.svg", 1.1f);
    VexoLayer* cloud = AddArt(build, doc, away, "cloud.svg", 0.6f, {-0.2f, -0.45f});
    VexoLayer* kite = AddArt(build, doc, away, "kite.svg", 0.22f, {-0.25f, -0.3f});
    if (!cloud || !kite)
        return;
    KeyAt(cloud->fTranslation, {std::pair(0, QK_Vector3(-0.3f, -0.45f, 0)), {120, QK_Vector3(0.1f, -0.45f, 0)}},
          INTERP_LINEAR);
    KeyAt(kite->fTranslation, {std::pair(72, QK_Vector3(-0.25f, -0.4f, 0)), {120, QK_Vector3(0.3f, 0.65f, 0)}});
    KeyAt(kite->fScale, {std::pair(72, kite->fScale.GetValue(0)), {120, kite->fScale.GetValue(0) * 0.45f}});
    KeyAt(kite->fRotationZ, {std::pair(72, 0.1f), {96, -0.35f}, {120, 0.3f}});
    AddBalloon(doc, away, "Come back!", "thought", {0, 0.68f}, 0.85f);

    CameraStop(doc, 0, 24, {0, 0}, 2.0f);
    CameraStop(doc, 38, 22, {0, 0.05f}, 1.2f);
    CameraStop(doc, 76, 44, {0, 0}, 2.0f);
    PlixUtils::SetPageDuration(page, 120);
}

void BuildNightPage(Build& build, VexoDoc& doc) {
    VexoLayer* page = AddBarePage(doc, "A New Friend");
    PlixUtils::SetPageEnding(page, kPageEndingPause);
    VexoLayer* night = AddPanelAt(doc, page, "Night", {0, 0}, 3.4f, 1.9f);
    AddArt(build, doc, night, "night.svg", 3.4f);
    VexoLayer* stars = AddArt(build, doc, night, "stars.svg", 3.2f, {0, 0.4f});
    VexoLayer* kite = AddArt(build, doc, night, "kite.svg", 0.26f, {0.55f, 0.62f});
    if (!stars || !kite)
        return;
    KeyAt(stars->fAlpha, {std::pair(0, 0.5f), {36, 1.0f}, {72, 0.6f}, {108, 1.0f}, {144, 0.7f}});
    KeyAt(kite->fTranslation, {std::pair(0, QK_Vector3(-1.4f, 0.8f, 0)), {60, QK_Vector3(0.3f, 0.3f, 0)}},
          INTERP_EASE_OUT);
    KeyAt(kite->fRotationZ, {std::pair(0, -0.5f), {60, 0.35f}}, INTERP_EASE_OUT);
    AddBalloon(doc, night, "...and the kite found a new friend.", "caption", {-0.55f, -0.62f}, 2.1f);
    TextLayer* end = AddText(doc, night, "The End", {1.1f, -0.7f}, 0.1f, kWhite);
    KeyAt(end->fAlpha, {std::pair(0, 0.0f), {80, 0.0f}, {100, 1.0f}}, INTERP_LINEAR);

    CameraStop(doc, 0, 12, {0.3f, 0.2f}, 1.1f);
    CameraStop(doc, 90, 54, {0, 0}, 2.0f);
    PlixUtils::SetPageDuration(page, 144);
}

// The tune: a short melody over a soft bass, made note by note.

constexpr int kSampleRate = 44100;

struct Note {
    float fStart;     ///< Beats.
    float fLength;    ///< Beats.
    int fKey;         ///< MIDI note number.
    float fLoudness;  ///< Of the whole range.
};

std::vector<Note> Melody() {
    // C major, three beats to the bar: a waltz for a kite.
    const int tune[] = {72, 76, 79, 77, 76, 74, 72, 74, 76, 79, 81, 79, 77, 76, 74, 72};
    const int bass[] = {48, 53, 55, 48, 45, 50, 55, 48};
    std::vector<Note> notes;
    for (int i = 0; i < int(std::size(tune)); ++i)
        notes.push_back({i * 1.5f, 1.4f, tune[i], 0.22f});
    for (int i = 0; i < int(std::size(bass)); ++i)
        notes.push_back({i * 3.0f, 2.8f, bass[i], 0.16f});
    return notes;
}

std::vector<short> RenderTune(float beatsPerSecond, float seconds) {
    std::vector<float> mix(std::size_t(seconds * kSampleRate), 0.0f);
    for (const Note& note : Melody()) {
        const float frequency = 440.0f * std::pow(2.0f, (note.fKey - 69) / 12.0f);
        const auto first = std::size_t(note.fStart / beatsPerSecond * kSampleRate);
        const auto count = std::size_t(note.fLength / beatsPerSecond * kSampleRate);
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const float t = float(i) / kSampleRate;
            // A plucked envelope, with a soft overtone so that it sounds like a music box.
            const float envelope =
                std::exp(-3.0f * t) * std::min(1.0f, t * 200) * std::min(1.0f, float(count - i) / 400);
            const float phase = 2 * std::numbers::pi_v<float> * frequency * t;
            mix[first + i] += note.fLoudness * envelope * (std::sin(phase) + 0.3f * std::sin(2 * phase));
        }
    }
    std::vector<short> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = short(std::clamp(mix[i], -1.0f, 1.0f) * 32000);
    return samples;
}

void Append(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

/// A mono WAV file of 16-bit samples.
bool WriteWav(const QK_Path& path, const std::vector<short>& samples) {
    const auto dataSize = uint32_t(samples.size() * 2);
    std::string bytes = "RIFF";
    Append(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    Append(bytes, 16, 4);
    Append(bytes, 1, 2);  // PCM
    Append(bytes, 1, 2);  // one channel
    Append(bytes, kSampleRate, 4);
    Append(bytes, kSampleRate * 2, 4);
    Append(bytes, 2, 2);
    Append(bytes, 16, 2);
    bytes += "data";
    Append(bytes, dataSize, 4);
    for (short sample : samples)
        Append(bytes, uint16_t(sample), 2);
    return ReplaceFileContents(path, bytes);
}

// Files

bool SaveDocument(VexoDoc& doc, const QK_Path& path) {
    doc.SetPath(path);
    return doc.Save("Created in Panelvia version 1.3") == 0;
}

QK_String MakeStory(Build& build, const QK_Path& folder) {
    if (!folder.CreateDir())
        return "Could not make " + folder;
    const QK_Path tune = folder.Child("Kite Waltz.wav");
    // 16 bars at 2 beats a second: 24 seconds, longer than the story, and looped by it.
    if (!WriteWav(tune, RenderTune(2.0f, 24.5f)))
        return "Could not write " + tune;

    const QK_Path document = folder.Child("StartupFile.plix");
    std::unique_ptr<VexoDoc> doc = NewStoryDocument();
    doc->SetPath(document);
    BuildMorningPage(build, *doc);
    BuildGustPage(build, *doc);
    BuildNightPage(build, *doc);
    if (!build.fFailure.IsEmpty())
        return build.fFailure;
    PlixUtils::SetBackgroundAudio(doc.get(), tune);
    PlixUtils::SetCurrentPage(doc.get(), 0);
    PlixUtils::UpdateDocumentDuration(doc.get());
    return SaveDocument(*doc, document) ? QK_String() : "Could not write " + document;
}

struct PanelPlace {
    float fX, fY, fWidth, fHeight;
};

struct Layout {
    const char* fFolder;
    const char* fName;
    const char* fDescription;
    std::vector<PanelPlace> fPanels;
};

/// Page layouts for a 16:9 frame, which is 3.56 units wide and 2 high.
const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {"Strip of Three",
         "Strip of Three",
         "Three tall panels side by side, read from left to right.",
         {{-1.17f, 0, 1.1f, 1.8f}, {0, 0, 1.1f, 1.8f}, {1.17f, 0, 1.1f, 1.8f}}},
        {"Four Square",
         "Four Square",
         "Four equal panels in a grid of two by two.",
         {{-0.85f, 0.46f, 1.6f, 0.85f},
          {0.85f, 0.46f, 1.6f, 0.85f},
          {-0.85f, -0.46f, 1.6f, 0.85f},
          {0.85f, -0.46f, 1.6f, 0.85f}}},
        {"Wide Opening",
         "Wide Opening",
         "A wide panel to set the scene, with two panels below it.",
         {{0, 0.43f, 3.3f, 1.05f}, {-0.85f, -0.53f, 1.6f, 0.8f}, {0.85f, -0.53f, 1.6f, 0.8f}}},
        {"Full Frame", "Full Frame", "One panel that fills the frame, for a cinematic story.", {{0, 0, 3.4f, 1.9f}}},
    };
    return layouts;
}

QK_String TemplateInfo(const Layout& layout) {
    return QK_String::StringWithFormat(
        "{\n\t\"Version\" : \"1\",\n\t\"TemplateFileName\" : \"%s.plix\",\n\t\"Display_Name\" : \"%s\",\n"
        "\t\"Display_Description\" : \"%s\"\n}",
        layout.fFolder, layout.fName, layout.fDescription);
}

QK_String MakeTemplate(const Layout& layout, const QK_Path& templates) {
    const QK_Path folder = templates.Child(layout.fFolder);
    if (!folder.CreateDir())
        return "Could not make " + folder;
    std::unique_ptr<VexoDoc> doc = NewStoryDocument();
    VexoLayer* page = AddBarePage(*doc, "Scene 1");
    int number = 1;
    for (const PanelPlace& place : layout.fPanels) {
        const QK_String name = QK_String::StringWithFormat("Panel %d", number++);
        AddPanelAt(*doc, page, name, {place.fX, place.fY}, place.fWidth, place.fHeight);
    }
    PlixUtils::SetCurrentPage(doc.get(), 0);
    PlixUtils::UpdateDocumentDuration(doc.get());
    const QK_Path document = folder.Child(QK_String(layout.fFolder) + ".plix");
    if (!SaveDocument(*doc, document))
        return "Could not write " + document;
    const QK_Path info = folder.Child("template.json");
    return ReplaceFileContents(info, TemplateInfo(layout).View()) ? QK_String() : "Could not write " + info;
}

QK_String Run(const QK_Path& art, const QK_Path& support) {
    // Finds the built word balloons, as the program does.
    SupportFolderHost host(support);
    ScopedEngineHost installed(host);
    const QK_Path templates = support.Child("Templates");
    if (!templates.CreateDir())
        return "Could not make " + templates;
    Build build{art, {}};
    QK_String failure = MakeStory(build, templates.Child("Startup"));
    for (const Layout& layout : Layouts()) {
        if (failure.IsEmpty())
            failure = MakeTemplate(layout, templates);
    }
    return failure;
}

}  // namespace

int main(int count, char** arguments) {
    if (count != 3) {
        std::fprintf(stderr, "usage: make_sample_story ART_FOLDER SUPPORT_FOLDER\n");
        return 2;
    }
    QK_ImageIo::InitImageLoader();
    VexoGlobals::InitializeGlobals();
    QK_Path art(arguments[1]);
    QK_Path support(arguments[2]);
    art.AbsolutePath();
    support.AbsolutePath();
    const QK_String failure = Run(art, support);
    if (!failure.IsEmpty())
        std::fprintf(stderr, "make_sample_story: %s\n", failure.Buffer());
    return failure.IsEmpty() ? 0 : 1;
}
