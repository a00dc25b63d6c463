#include <algorithm>
#include <bitset>
#include <string_view>

#include "base/io/travelled_path.h"
#include "base/text/app_strings.h"
#include "engine/document/document_stream.h"
#include "engine/document/marker_carrier.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/layer/group/group_layer.h"

namespace {

constexpr int kLastUnsupportedVersion = 10;
/// Versions after the present one are written only with the promise of an end mark.
constexpr int kFirstPromisingVersion = gVersion10File + 1;

/// What the writer of the present version puts before the layers of every document, whatever it holds. Styles, comps
/// and metadata, which may be empty, stand between the settings and the camera, so that a file with all of these has
/// them whole. Without an end mark, this is how a file cut before its layers tells.
constexpr std::string_view kAlwaysBeforeLayers[] = {
    "dimensions",          "frame_range",   "fps",
    "back_color",          "noise_grain",   "allow_3d",
    "depth_sort",          "distance_sort", "depth_of_field",
    "global_render_style", "stereo_mode",   "stereo_separation",
    "extra_swf_frame",     "color_palette", "soundtrack",
    "camera_track",        "camera_zoom",   "camera_roll",
    "camera_pan_tilt",     kLayersHeading,
};

/// Which of kAlwaysBeforeLayers a document has shown so far.
class WrittenParts {
public:
    void Saw(std::string_view keyword) {
        const auto found = std::ranges::find(kAlwaysBeforeLayers, keyword);
        if (found != std::end(kAlwaysBeforeLayers))
            fSeen.set(found - std::begin(kAlwaysBeforeLayers));
    }
    bool AllSeen() const { return fSeen.all(); }

private:
    std::bitset<std::size(kAlwaysBeforeLayers)> fSeen;
};

bool Refuse(QK_IoStream* stream, const char* reason) {
    stream->SetErrorMessage(reason);
    return false;
}

bool FailCutShort(QK_IoStream* stream) {
    return Refuse(stream, AppString("/Vexo/Document/CutShort=This file ends early, and may have been cut short: some "
                                    "of the document is missing."));
}

/// A word of a file that is shown to the user only when it is short plain text: any other file's bytes are noise.
bool IsShowable(std::string_view word) {
    constexpr size_t kLongest = 64;
    return word.size() <= kLongest && std::ranges::all_of(word, [](char c) { return c > ' ' && c < 127; });
}

bool ReadHeader(QK_IoStream* stream) {
    QK_String word;
    if (!stream->Read(&word))
        return FailRead(stream, ReadSite().Numbered(193));
    if (word == kDocumentMimeType)
        return true;
    return Refuse(stream, IsShowable(word.View()) ? QK_String("Bad file header: " + word)
                                                  : QK_String("Bad file header: this is not a document."));
}

/// The one that the file names, or else the topmost that is visible.
VexoLayer* InitialSelection(LayerSpan layers, int wanted) {
    int index = int(layers.size()) - 1;
    if (wanted >= 0)
        return layers[std::min(wanted, index)].get();
    while (index > 0 && !layers[index]->IsVisible())
        --index;
    return layers[index].get();
}

}  // namespace

void VexoDoc::Load(QK_IoStream* stream) {
    const ScopedDocumentContext context(*stream, this);
    // Files that travelled with a document are looked for in its folders, which stay as they are while it is read.
    const TravelledSearchScope search;
    int selectedLayer = -1;
    fCorrupt = !ReadHeader(stream) || !ReadAllKeywords(stream, &selectedLayer);
    if (!fCorrupt)
        FinishLoading(stream, selectedLayer);
}

bool VexoDoc::ReadAllKeywords(QK_IoStream* stream, int* selectedLayer) {
    KeywordTable table = Keywords();
    table.Add("selected_layer", *selectedLayer).Site(423);

    fVersion = -1;
    bool endPromised = false;
    bool ended = false;
    WrittenParts written;
    // Files of older versions were written by other programs, with only what they held.
    const auto isPresentVersion = [this] { return fVersion >= gVersion10File; };
    QK_String word;
    while (stream->Read(&word)) {
        QK_String heading;
        if (word == "###" && stream->ReadStringLine(&heading)) {
            heading.TrimLeft();
            heading.TrimRight();
            written.Saw(QK_String("### " + heading).View());
            continue;
        }
        if (word.BeginsWith("#")) {
            if (word == "#escaped_quotes")
                stream->SetUseEscapeChars(true);
            endPromised = endPromised || word == kEndMarkPromise;
            ended = ended || word == kEndMark;
            stream->SkipLine();
            continue;
        }
        if (word == "layer_type" && isPresentVersion() && !written.AllSeen())
            return FailCutShort(stream);
        written.Saw(word.View());
        if (!(word == "version" && fVersion < 0 ? ReadVersion(stream) : table.ReadKeyword(stream, word.View())))
            return false;
    }
    // A word too long to read must not pass for the end of the document.
    if (stream->PeekToken() >= 0)
        return FailRead(stream);
    if (endPromised)
        return ended || FailCutShort(stream);
    // Every writer has begun with the version; without it a file would be read as one too old to be supported.
    if (fVersion < 0 && stream->IsDiskFile())
        return FailCutShort(stream);
    // Every block is optional, so a file cut between two top-level lines would otherwise read as a smaller document.
    return !isPresentVersion() || (fVersion < kFirstPromisingVersion && written.AllSeen()) || FailCutShort(stream);
}

bool VexoDoc::ReadVersion(QK_IoStream* stream) {
    if (!stream->Read(&fVersion))
        return FailRead(stream, ReadSite().Numbered(219));
    if (fVersion > gProjFileVersion) {
        return Refuse(stream, AppString("/Vexo/Document/FileIsTooNewPV=This file is from a newer version of Panelvia, "
                                        "and cannot be opened by this version."));
    }
    if (fVersion <= kLastUnsupportedVersion && stream->IsDiskFile())
        return Refuse(stream,
                      "This file is from a very old version of Zephra Studio, and is not supported by this version.");
    if (fVersion <= gVersion9File)
        stream->SetUseEscapeChars(false);
    stream->SetVersion(fVersion);
    return true;
}

void VexoDoc::FinishLoading(QK_IoStream* stream, int selectedLayer) {
    if (CountLayers() > 0) {
        if (stream->IsDiskFile())
            UnstowMarkers(Layer(0)->fTimelineMarkers, fTimelineMarkers);
        fSelLayer = InitialSelection(Layers(), selectedLayer);
        fSelLayer->SetVisible(true);
    }
    if (fStereoSeparation > 0 && fStereoMode == kStereoModeOff)
        fStereoMode = kStereoModeAnaglyph;

    RelinkStyles(nullptr, fVersion <= gVersion9File);
    CleanLayerComps();
    SortLayerComps();
    for (const auto& layer : Layers())
        layer->RelinkLayerReferences(nullptr);
    fRootGroup->FullDepthSort(this);
    FullDepthSort();
    fMetadata.Remove(kDocumentThumbnailKey);
}
