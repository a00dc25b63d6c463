#include <algorithm>

#include "base/text/app_strings.h"
#include "engine/document/document_stream.h"
#include "engine/document/marker_carrier.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/layer/group/group_layer.h"

namespace {

constexpr int kLastUnsupportedVersion = 10;

bool Refuse(QK_IoStream* stream, const char* reason) {
    stream->SetErrorMessage(reason);
    return false;
}

bool ReadHeader(QK_IoStream* stream) {
    QK_String word;
    if (!stream->Read(&word))
        return FailRead(stream, ReadSite().Numbered(193));
    return word == kDocumentMimeType || Refuse(stream, "Bad file header: " + word);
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
    QK_String word;
    while (stream->Read(&word)) {
        if (word.BeginsWith("#")) {
            if (word == "#escaped_quotes")
                stream->SetUseEscapeChars(true);
            endPromised = endPromised || word == kEndMarkPromise;
            ended = ended || word == kEndMark;
            stream->SkipLine();
        } else if (!(word == "version" && fVersion < 0 ? ReadVersion(stream) : table.ReadKeyword(stream, word))) {
            return false;
        }
    }
    // A word too long to read must not pass for the end of the document.
    if (stream->PeekToken() >= 0)
        return FailRead(stream);
    // Every block is optional, so a file cut between two top-level lines would otherwise read as a smaller document.
    return ended || !endPromised ||
           Refuse(stream, AppString("/Vexo/Document/CutShort=This file ends early, and may have been cut short: some "
                                    "of the document is missing."));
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
