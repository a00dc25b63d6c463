/*
 * Binds an image layer's fields to keywords for reading and writing, and loads a layer from a
 * stream, possibly over its earlier state. Load resets fields, lets the base class read, and then
 * finds the picture and sound files. Last it compares the source and the settings behind the
 * pixels with those from before, and closes the source, drops the pixels or keeps them. Save
 * writes its members from the same image keywords that AddKeywords registers.
 */
#include <tuple>

#include "base/io/qk_io_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/keyword_table.h"
#include "engine/io/record_io.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/picture_adjustments.h"
#include "engine/layer/image/psd_reference.h"
#include "engine/layer/image/tracking_point.h"

namespace {

constexpr int kVersionQualityLevel = 38;

}  // namespace

void ImageLayer::AddImageKeywords(KeywordTable& table) {
    table.Add("image", fSourceImage);
    // Left out when false, so Load has to reset the field before reading.
    table.Add("unwrapped", fUnwrapped).WriteIf(fUnwrapped);
    table.Add("quality_level", fQualityLevel).Since(kVersionQualityLevel);
    table.Add("interpreted_fps", fInterpretedFps);
    table.Add("avi_alpha", fAviAlpha);
    table.Add("movie_looping", fMovieLooping);
    table.Add("reverse_movie", fReverseMovie);
    table.Add("persist_first_frame", fPersistFirstFrame);
    table.Add("persist_last_frame", fPersistLastFrame);
    table.Add("toon_effect", fToonEffect);
    table.Add("toon_min_edge_threshold", fToonSettings.fMinEdgeThreshold);
    table.Add("toon_max_edge_threshold", fToonSettings.fMaxEdgeThreshold);
    table.Add("toon_gray_threshold", fToonSettings.fGrayThreshold);
    table.Add("toon_black_threshold", fToonSettings.fBlackThreshold);
    table.Add("toon_saturation", fToonSettings.fSaturation);
    table.Add("toon_lightness", fToonSettings.fLightness);
    table.Add("toon_quantize", fToonSettings.fQuantize);
    table.Add("sampling_mode", fSamplingMode);
    table.Add("premultiplied_movie", fPremultipliedMovie);
    table.Add("psd_layer_bounds", fPsdLayerBounds);
    // The shape is one keyword with two numbers, but two separate members in JSON.
    table.Add("shape", {fWidth, fHeight}).Json([this](VexoDocWriter& writer) {
        writer.Write("width", fWidth);
        writer.Write("height", fHeight);
    });
    AddPointKeywords(table);
}

void ImageLayer::AddPointKeywords(KeywordTable& table) {
    // Reading and writing share this function, so the order of seed, tolerance and reverse flag
    // cannot drift apart.
    const auto transfer = [](RecordIo io, MaskingPoint& point) {
        io.Line({point.fSeed, point.fTolerance, point.fReverse});
        return io.Ok();
    };
    // The function is captured by value, because the table can outlive this call.
    const auto readMask = [=, this](QK_IoStream* stream) {
        fEditingMaskingPoint = true;
        return transfer(RecordIo::Reading(stream), fMaskingPoints.emplace_back());
    };
    const auto writeMask = [=, this](QK_IoStream* stream, int i) {
        transfer(RecordIo::Writing(stream), fMaskingPoints[i]);
    };
    table.AddList("num_masking_points", int(fMaskingPoints.size()), readMask, writeMask)
        .WriteIf(!fMaskingPoints.empty())
        .Json([this](VexoDocWriter& writer) {
            writer.WriteArray("masking_points", fMaskingPoints, [&](const MaskingPoint& point) {
                writer.StartObject();
                writer.Write("seed_point", point.fSeed);
                writer.Write("tolerance", point.fTolerance);
                writer.Write("reverse_mask", point.fReverse);
                writer.EndObject();
            });
        });

    // Unlike other lists, this one may have a negative count, which means none.
    const auto readTracks = [this](QK_IoStream* stream) {
        int count = 0;
        bool read = FieldRef(count).Read(stream);
        // A count of -1 skips the loop and still reports success. A point that fails to load ends
        // the loop and makes the whole read fail.
        for (int i = 0; read && i < count; ++i)
            read = fTrackingPoints.emplace_back(std::make_unique<TrackingPoint>(fCurFrame))->Load(stream);
        return read;
    };
    const auto writeTracks = [this](QK_IoStream* stream) {
        // The count goes first because readTracks needs it to know how many points follow.
        stream->WriteIndentedLine("num_tracking_points", CountTrackingPoints());
        for (const auto& point : fTrackingPoints)
            point->Save(stream);
    };
    table.AddCustom("num_tracking_points", readTracks, writeTracks)
        .WriteIf(!fTrackingPoints.empty())
        .Json([this](VexoDocWriter& writer) {
            writer.WriteArray("tracking_points", fTrackingPoints, [&](const auto& point) { point->Save(writer); });
        });
}

void ImageLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### image layer values");
    AddImageKeywords(table);
    table.Comment("### audio layer values");
    AddSoundKeywords(table);
}

bool ImageLayer::Load(QK_IoStream* stream) {
    // Undo reloads a layer in place. Its pixels stay only if all that went into them is the same afterwards.
    const auto recipe = [this] {
        // Toon settings count only while the effect is on. With it off, both sides hold default
        // settings, so a changed threshold does not cost a reload.
        return std::tuple(fToonEffect, fToonEffect ? fToonSettings : ToonSettings(), PictureAdjustments(fMetadata));
    };
    // Must be taken before the resets below, which already change the toon settings.
    const auto oldRecipe = recipe();
    const QK_Path oldSource = std::exchange(fSourceImage, QK_Path());
    // Clearing also unloads the image, so a layer that had masks loads its pixels again even if
    // nothing else changed. The check spares a layer without masks that reload.
    if (!fMaskingPoints.empty())
        ClearMaskingPoints();
    fTrackingPoints.clear();
    fTexture.Release();
    fAudioFile = "";
    fExportedImagePath = "";
    // A negative rate means unset: opening the movie then fills in the file's own rate.
    fInterpretedFps = -1;
    fLastMovieFrame = kNoMovieFrame;
    // Reset so that a stream without this keyword does not leave the value from before.
    fToonSettings.fQuantize = 0;
    fUnwrapped = false;

    const bool read = VexoLayer::Load(stream);
    if (read) {
        RestoreCropping();
        // Comes before the sound is located, since it may point the sound at the movie's new
        // place.
        FindSource(stream);
        LocateMedia(stream, fAudioFile);
        if (!fToon.IsPreview())
            SetAudioFile(fAudioFile, fReverseMovie, true);
    }
    // Another file closes the movie reader along with the pixels. With the same file, a changed
    // recipe or newly read masks drop just the pixels.
    if (fSourceImage != oldSource)
        CloseSource();
    else if (recipe() != oldRecipe || !fMaskingPoints.empty())
        UnloadImage();
    return read;
}

void ImageLayer::FindSource(QK_IoStream* stream) {
    const QK_Path named = SourceFile();
    if (fDoc && !named.IsEmpty() && !named.FileExists())
        AdoptRelinkedSource();
    LocateMedia(stream, fSourceImage);
    // Remembers the missing path for other layers. If a.png was found as b.png, this holds a.png,
    // and a later layer that names a.png can take b.png from here. It is empty when the file did
    // not move.
    fRelinkedFromPath = SourceFile() != named ? named : QK_Path();
    // A movie's sound is the movie, so the user is not asked for it again.
    if (fAudioFile == named)
        fAudioFile = SourceFile();
}

/// Takes the file that was found for another layer which missed the same one.
void ImageLayer::AdoptRelinkedSource() {
    std::vector<VexoLayer*> others;
    fDoc->GatherImageLayers(others);
    // The tree that is being read may not be in the document yet.
    VexoLayer* top = this;
    // Climbs to the root of the tree being read, so that layers read earlier in it are searched
    // too.
    while (top->Parent())
        top = top->Parent();
    // A layer without a parent is its own root and has no group to search. The cast relies on a
    // parent being a group.
    if (top != this)
        fDoc->GatherImageLayers(others, static_cast<GroupLayer*>(top));

    // Splits the file from its suffix. Only the file is compared and replaced, so a layer keeps
    // its own suffix when it adopts another's file.
    const PsdReference source(fSourceImage);
    for (const VexoLayer* layer : others) {
        const auto& other = static_cast<const ImageLayer&>(*layer);
        if (&other != this && other.fRelinkedFromPath == source.fFile) {
            fSourceImage = source.In(other.SourceFile());
            return;
        }
    }
}

void ImageLayer::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("ImageLayer");
    SaveGenerics(writer);
    KeywordTable table;
    AddImageKeywords(table);
    table.WriteMembers(writer);
    // The audio object is left out when the layer has no sound file.
    if (!fAudioFile.IsEmpty()) {
        writer.WriteKey("audio");
        writer.StartObject();
        WriteSoundMembers(writer);
        writer.EndObject();
    }
    writer.EndObject();
}
