/*
 * Describes how the document is read and written, as a table that ties each keyword to members or
 * to a pair of callbacks. Keywords adds the settings first and then the content, where styles,
 * comps and layers each have a reader that builds one object from the stream. The table's entries
 * refer to this document and some of its conditions are worked out while it is built, so it must
 * not outlive the document and should be built anew for each use.
 */
#include <charconv>
#include <cmath>

#include "base/io/qk_mem_stream.h"
#include "base/io/stream_guards.h"
#include "engine/document/layer_comp.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"

// The numbers given to `Site` are what a read error calls each value, so that reports of one fault stay alike.

namespace {

// The first stream version whose render style ends with the randomness flag.
constexpr int kVersionRandomnessFlag = 29;

/// Whether the word is a number that streams refuse, as no float can hold it.
bool IsNonFinite(std::string_view word) {
    float number = 0;
    // "1e99" is out of range and "inf" parses as infinite, so both count as non-finite. "abc" does
    // not parse at all, leaves the number at 0 and gives false, so that the caller can report it.
    const std::errc error = std::from_chars(word.begin(), word.end(), number).ec;
    return error == std::errc::result_out_of_range || !std::isfinite(number);
}

/// Sizes and rates divide and step loops, so the variable keeps its value unless the one read is finite and above 0.
template <class Number>
bool ReadPositive(QK_IoStream* stream, Number& variable, int site) {
    // The word is taken from the stream whole and parsed on its own, so that a number the stream
    // would refuse is still consumed and reading can go on behind it.
    QK_String word;
    const bool hasWord = stream->Read(&word);
    QK_MemStream wordAlone;
    wordAlone.OpenRead(word.Buffer(), word.Length());
    Number number = 0;
    if (!hasWord || !(IsNonFinite(word.View()) || wordAlone.Read(&number)))
        return FailRead(stream, ReadSite().Numbered(site));
    // For a non-finite word the number is still 0. So "inf", "0" and "-5" all leave the variable
    // alone and count as read, while "abc" has failed above.
    if (number > 0)
        variable = number;
    return true;
}

void AddRenderStyleKeyword(KeywordTable& table, VexoRenderStyle& style) {
    // The fields are read one by one so that an error names the right one: 286, 287 or 288.
    const auto read = [&style](QK_IoStream* stream) {
        int site = 286;
        for (const FieldRef field :
             {FieldRef(style.fFillStyle), FieldRef(style.fLineStyle), FieldRef(style.fLayerStyle)}) {
            if (!field.Read(stream))
                return FailRead(stream, ReadSite().Numbered(site));
            ++site;
        }
        // Streams before version 29 have no flag and get true. The version is tested first, so
        // nothing is read from them in its place.
        style.fMinimizeRandomness = true;
        return stream->Version() < kVersionRandomnessFlag || stream->Read(&style.fMinimizeRandomness);
    };
    const char* keyword = "global_render_style";
    table.Add(keyword, {style.fFillStyle, style.fLineStyle, style.fLayerStyle}).Until(kVersionRandomnessFlag - 1);
    table.Add(keyword, {style.fFillStyle, style.fLineStyle, style.fLayerStyle, style.fMinimizeRandomness})
        .Since(kVersionRandomnessFlag);
    table.AddCustom(keyword, read, nullptr).Site(291);
}

}  // namespace

const char* VexoDoc::MediaBasePath(const QK_IoStream* stream) const {
    return stream->IsDiskFile() ? stream->Pathname() : fPath.Buffer();
}

KeywordTable VexoDoc::Keywords() {
    KeywordTable table;
    AddSettingKeywords(table);
    AddContentKeywords(table);
    return table;
}

void VexoDoc::AddSettingKeywords(KeywordTable& table) {
    table.Heading("### static values");
    // The height is not read once the width has failed. A size of 0 is no failure and keeps the
    // current value.
    const auto readSize = [this](QK_IoStream* stream) {
        return ReadPositive(stream, fWidth, 244) && ReadPositive(stream, fHeight, 245);
    };
    const auto readRate = [this](QK_IoStream* stream) { return ReadPositive(stream, fFps, 265); };
    table.Add("dimensions", {fWidth, fHeight});
    table.AddCustom("dimensions", readSize, nullptr);
    table.Add("frame_range", {fStartFrame, fEndFrame}).Site(251);
    table.Add("fps", fFps);
    table.AddCustom("fps", readRate, nullptr);
    // The number is read only to get past it, into a variable that the callback itself holds, and
    // is then dropped.
    table
        .AddCustom(
            "render_scale", [unused = 0](QK_IoStream* stream) mutable { return stream->Read(&unused); }, nullptr)
        .Site(266);
    table.Add("back_color", fBackCol).Site(267);
    table.Add("noise_grain", fNoiseGrain).Site(268);
    table.Add("allow_3d", fAllow3D).Site(269);
    table.Add("depth_sort", fDepthSort).Site(270);
    table.Add("distance_sort", fDistanceSort).Site(271);

    // This entry only writes and the next one only reads. The blur is converted into a local for a
    // version 9 stream, so saving in that format leaves fDofBlur as it is.
    table.AddCustom("", nullptr, [this](QK_IoStream* stream) {
        const float blur = stream->Version() == gVersion9File ? VexoGlobals::ConvertNewBlurToOld(fDofBlur) : fDofBlur;
        stream->WriteIndentedLine("depth_of_field", fDofEnabled, fDofDistance, fDofRange, blur);
    });
    table.Add("depth_of_field", {fDofEnabled, fDofDistance, fDofRange, fDofBlur})
        .NeverWritten()
        .Site(275)
        .AfterRead([this](QK_IoStream* stream) {
            // The conversion comes after all four values are read, as it works on fDofBlur in
            // place.
            if (stream->Version() <= gVersion9File)
                fDofBlur = VexoGlobals::ConvertOldBlurToNew(fDofBlur);
        });

    AddRenderStyleKeyword(table, fGlobalRenderStyle);
    table.Add("stereo_mode", fStereoMode).Site(303);
    table.Add("stereo_separation", fStereoSeparation).Site(310);
    table.Add("extra_swf_frame", fExtraSWFFrame).Site(316);
    table.Add("color_palette", fColorPalette).Site(322);
    // The line is written with an empty path, which ReadSoundtrack accepts without making a layer.
    // The sound itself is by then an audio layer and is saved as one.
    table
        .AddCustom(
            "soundtrack", [this](QK_IoStream* stream) { return ReadSoundtrack(stream); },
            [](QK_IoStream* stream) { stream->WriteIndentedLine("soundtrack \"\""); })
        .Site(331);
}

void VexoDoc::AddContentKeywords(KeywordTable& table) {
    const auto writeStyles = [this](QK_IoStream* stream) {
        for (const auto& style : fStyles) {
            stream->WriteIndentedLine("style");
            style->Save(stream, false, false, MediaBasePath(stream));
        }
    };
    table.Heading("### styles");
    table
        .AddCustom(
            "style", [this](QK_IoStream* stream) { return ReadStyle(stream); }, writeStyles)
        .Site(361);

    // The comp joins the list before it loads, in file order.
    const auto readComp = [this](QK_IoStream* stream) {
        return fLayerComps.emplace_back(std::make_unique<LayerComp>())->Load(stream);
    };
    const auto writeComps = [this](QK_IoStream* stream) {
        for (const auto& comp : fLayerComps) {
            stream->WriteIndentedLine("layercomp");
            comp->Save(stream);
        }
    };
    table.Heading("### layer comps");
    table.AddCustom("layercomp", readComp, writeComps).Site(374);

    // The document does without its metadata, so damage there is no error; but metadata that runs to the end of the
    // file means that the file was cut short.
    const auto readMetadata = [this](QK_IoStream* stream) {
        // The tests run from left to right, so the stream is peeked at only after a failed load
        // from version 10 or later. A token that is still there lets reading continue.
        return fMetadata.Load(stream) || stream->Version() < gVersion10File || stream->PeekToken() >= 0 ||
               FailRead(stream);
    };
    const auto writeMetadata = [this](QK_IoStream* stream) {
        const ScopedIndent indent(*stream);
        fMetadata.Save(stream);
    };
    table.Heading("### document metadata").Since(gVersion9File + 1);
    // The count of metadata keys is taken now, not when the table is written, so metadata added
    // later would not be saved through this table.
    table.AddBlock("metadata", readMetadata, writeMetadata).Since(gVersion9File + 1).WriteIf(fMetadata.CountKeys() > 0);

    table.Heading("### animated values");
    table.Add("camera_track", fCameraTrack).Site(397);
    table.Add("camera_zoom", fCameraZoom).Site(398);
    table.Add("camera_roll", fCameraRoll).Site(399);
    table.Add("camera_pan_tilt", fCameraPanTilt).Site(400);
    Keyword& markers = table.Add("timeline_markers", fTimelineMarkers).Site(401);
    // This too is decided while the table is built, by the layers that the document has at that
    // moment.
    if (CountLayers() > 0)
        markers.MemoryOnly();  // See marker_carrier.h.

    const auto writeLayers = [this](QK_IoStream* stream) {
        for (const auto& layer : Layers()) {
            // The type has to come before the layer's own data, since ReadLayer needs it to create
            // the object that loads the rest.
            stream->WriteIndentedLine("layer_type", layer->LayerType());
            layer->Save(stream);
        }
    };
    table.Heading(kLayersHeading);
    table
        .AddCustom(
            "layer_type", [this](QK_IoStream* stream) { return ReadLayer(stream); }, writeLayers)
        .Site(405);
}

bool VexoDoc::ReadStyle(QK_IoStream* stream) {
    // The style stays local until it has loaded, so a failed read adds nothing to fStyles.
    auto style = std::make_unique<M_Style>();
    if (!style->Load(stream, false, false, MediaBasePath(stream)))
        return false;
    // Unannounced: nobody observes a document that is still being read, and a render thread would wait for the main
    // one.
    fStyles.push_back(std::move(style));
    return true;
}

/// Older documents had one sound of their own, which becomes a layer.
bool VexoDoc::ReadSoundtrack(QK_IoStream* stream) {
    QK_Path path;
    if (!stream->ReadPath(&path))
        return false;
    // An empty path means that there is no sound, which is not an error.
    if (path.IsEmpty())
        return true;
    VexoGlobals::LocateMissingMedia(path, stream->IsDiskFile() ? stream->Pathname() : Path());
    auto sound = std::make_unique<AudioLayer>();
    sound->SetDoc(this);
    sound->SetAudioFile(path);
    sound->SetName(path.Name());
    // A start frame of 1 gives an offset of 0, and one of 25 gives -24. The subtraction is done in
    // 64 bits because a very low start frame would overflow an int, and the result is then
    // clamped. fStartFrame counts as it stands when this line is read.
    sound->SetTimingOffset(SaturateToInt(int64_t{1} - fStartFrame));
    AddLayer(std::move(sound), false);
    return true;
}

bool VexoDoc::ReadLayer(QK_IoStream* stream) {
    int type = 0;
    if (!stream->Read(&type))
        return false;
    std::unique_ptr<VexoLayer> layer = VexoLayer::CreateLayer(type);
    layer->SetDoc(this);
    if (!layer->Load(stream))
        return false;
    // Layers are added without a depth sort, so loading many of them does not sort the list once
    // for each.
    AddLayer(std::move(layer), false);
    return true;
}
