/*
 * Registers the layers that carry content of their own: vector, audio, note and image layers,
 * along with the tracking points of an image layer. Each class names its C++ base, so a script
 * object also answers to the methods of that base. An image layer is registered on top of the
 * audio layer, which gives it the sound methods as well, and through it those of `VexoLayer`.
 */
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/layer/note/note_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "script/vexo/vexo_families.h"

namespace {

void BindVectorLayer(LuaModule& vexo) {
    // The braces after a method hold the value for a last argument that the script leaves out. A
    // member pointer carries no default arguments, so they have to be given again here:
    // `FillTexture()` from a script arrives as `FillTexture(nullptr)`. The setters have no braces,
    // so their argument must be passed.
    LuaClass<MeshLayer, VexoLayer>(vexo, "MeshLayer")
        .Method("Mesh", &MeshLayer::Mesh)
        .Method("FillTexture", &MeshLayer::FillTexture, {nullptr})
        .Method("SetFillTexture", &MeshLayer::SetFillTexture)
        .Method("LineTexture", &MeshLayer::LineTexture, {nullptr})
        .Method("SetLineTexture", &MeshLayer::SetLineTexture)
        .Method("Purge3DLayer", &MeshLayer::Purge3DLayer)
        .Method("IsShapeClosed", &MeshLayer::IsShapeClosed)
        .Field("fNoisyShapes", &MeshLayer::fNoisyShapes)
        .Field("fNoisyLines", &MeshLayer::fNoisyLines)
        .Field("fAnimatedNoise", &MeshLayer::fAnimatedNoise)
        .Field("fExtraSketchy", &MeshLayer::fExtraSketchy)
        .Field("fNoiseAmp", &MeshLayer::fNoiseAmp)
        .Field("fNoiseScale", &MeshLayer::fNoiseScale)
        .Field("fExtraLines", &MeshLayer::fExtraLines)
        .Field("fGapFilling", &MeshLayer::fGapFilling)
        .Field("fExcludeLinesFromMask", &MeshLayer::fExcludeLinesFromMask)
        .Field("f3DMode", &MeshLayer::f3DMode)
        .Field("f3DOptions", &MeshLayer::f3DOptions);
}

// Registered before `ImageLayer`, which names this class as its base. A method added here
// therefore appears on image layers too.
void BindAudioLayer(LuaModule& vexo) {
    // The lambda fixes the script's call at a single path and returns nothing, so whatever
    // `SetAudioFile` may return stays on the C++ side. `GetAudioLevel` fills its omitted last
    // argument with false, where the other default in this class is a null pointer.
    LuaClass<AudioLayer, VexoLayer>(vexo, "AudioLayer")
        .Method("SetAudioFile", [](AudioLayer& self, const char* path) { self.SetAudioFile(path); })
        .Method("AudioFile", &AudioLayer::AudioFile, {nullptr})
        .Method("MaxAmplitude", &AudioLayer::MaxAmplitude)
        .Method("GetAmplitude", &AudioLayer::GetAmplitude)
        .Method("GetRMSAmplitude", &AudioLayer::GetRMSAmplitude)
        .Method("GetMaxAmplitude", &AudioLayer::GetMaxAmplitude)
        .Method("SetAudioText", &AudioLayer::SetAudioText)
        .Method("AudioText", &AudioLayer::AudioText)
        .Method("IsSilent", &AudioLayer::IsSilent)
        .Method("GetAudioLevel", &AudioLayer::GetAudioLevel, {false})
        .Method("GetStereoPosition", &AudioLayer::GetStereoPosition)
        .Method("SetSpatialPositioning", &AudioLayer::SetSpatialPositioning)
        .Method("SpatialPositioning", &AudioLayer::SpatialPositioning)
        .Method("FrameToAudioTime", &AudioLayer::FrameToAudioTime)
        .Field("fAudioLevel", &AudioLayer::fAudioLevel)
        .Field("fJumpToFrame", &AudioLayer::fJumpToFrame);
}

void BindTrackingPoint(LuaModule& vexo) {
    // No constructor is registered, so a script cannot make a tracking point by itself; it works
    // with those that an image layer hands out. The position and the two radii are fields, which a
    // script changes directly, while the name goes through `SetName`.
    LuaClass<TrackingPoint>(vexo, "TrackingPoint")
        .Method("Name", &TrackingPoint::Name)
        .Method("SetName", &TrackingPoint::SetName)
        .Method("StartFrame", &TrackingPoint::StartFrame)
        .Field("fAnimPos", &TrackingPoint::fAnimPos)
        .Field("fCompareRadius", &TrackingPoint::fCompareRadius)
        .Field("fSearchRadius", &TrackingPoint::fSearchRadius)
        .Field("fLastFrame", &TrackingPoint::fLastFrame)
        .Field("fSelected", &TrackingPoint::fSelected);
}

void BindImageLayer(LuaModule& vexo) {
    // `ImageToLayer` and `LayerToImage` go through `kWithoutResult`, which keeps their C++ return
    // value from the script. Binding them plainly would add a result to the call and so change
    // what scripts receive. Movie and still images share this one class, so the movie methods are
    // present on every image layer and `IsMovieLayer` is there to tell the two apart.
    LuaClass<ImageLayer, AudioLayer>(vexo, "ImageLayer")
        .Method("SetSourceImage", &ImageLayer::SetSourceImage)
        .Method("SourceImage", &ImageLayer::SourceImage, {nullptr})
        .Method("SetUnwrap", &ImageLayer::SetUnwrap)
        .Method("IsUnwrapped", &ImageLayer::IsUnwrapped)
        .Method("SetQualityLevel", &ImageLayer::SetQualityLevel)
        .Method("QualityLevel", &ImageLayer::QualityLevel)
        .Method("SetSamplingMode", &ImageLayer::SetSamplingMode)
        .Method("SamplingMode", &ImageLayer::SamplingMode)
        .Method("IsMovieLayer", &ImageLayer::IsMovieLayer)
        .Method("SetAviAlpha", &ImageLayer::SetAviAlpha)
        .Method("AviHasAlpha", &ImageLayer::AviHasAlpha)
        .Method("SetMovieLooping", &ImageLayer::SetMovieLooping)
        .Method("MovieLooping", &ImageLayer::MovieLooping)
        .Method("SetReverseMovie", &ImageLayer::SetReverseMovie)
        .Method("MovieReversed", &ImageLayer::MovieReversed)
        .Method("MovieDuration", &ImageLayer::MovieDuration)
        .Method("MovieFps", &ImageLayer::MovieFps)
        .Method("SetMovieFps", &ImageLayer::SetMovieFps)
        .Method("PremultipliedMovie", &ImageLayer::PremultipliedMovie)
        .Method("SetPremultipliedMovie", &ImageLayer::SetPremultipliedMovie)
        .Method("Width", &ImageLayer::Width)
        .Method("Height", &ImageLayer::Height)
        .Method("PixelWidth", &ImageLayer::PixelWidth)
        .Method("PixelHeight", &ImageLayer::PixelHeight)
        .Method("ImageToLayer", kWithoutResult<&ImageLayer::ImageToLayer>)
        .Method("LayerToImage", kWithoutResult<&ImageLayer::LayerToImage>)
        .Method("ClearMaskingPoints", &ImageLayer::ClearMaskingPoints)
        .Method("AddMaskingPoint", &ImageLayer::AddMaskingPoint)
        .Method("AdjustMaskingPointTolerance", &ImageLayer::AdjustMaskingPointTolerance)
        .Method("FinalizeMaskingPoint", &ImageLayer::FinalizeMaskingPoint)
        .Method("CountTrackingPoints", &ImageLayer::CountTrackingPoints)
        .Method("GetTrackingPoint", &ImageLayer::GetTrackingPoint)
        .Method("AddTrackingPoint", &ImageLayer::AddTrackingPoint)
        .Method("DeleteSelectedTrackingPoints", &ImageLayer::DeleteSelectedTrackingPoints)
        .Method("StartTracking", &ImageLayer::StartTracking)
        .Method("SetToonEffect", &ImageLayer::SetToonEffect)
        .Method("HasToonEffect", &ImageLayer::HasToonEffect)
        .Method("SetCroppingBounds", &ImageLayer::SetCroppingBounds)
        .Method("ClearCroppingBounds", &ImageLayer::ClearCroppingBounds)
        .Method("CroppingBounds", &ImageLayer::CroppingBounds);
}

}  // namespace

void BindContentLayers(LuaModule& vexo) {
    BindVectorLayer(vexo);
    BindAudioLayer(vexo);
    // Small enough to be bound in place. It derives from `VexoLayer` directly and so has none of
    // the sound methods.
    LuaClass<NoteLayer, VexoLayer>(vexo, "NoteLayer")
        .Method("NoteText", &NoteLayer::NoteText)
        .Method("SetNoteText", &NoteLayer::SetNoteText);
    // Comes ahead of the image layer, whose `GetTrackingPoint` and `AddTrackingPoint` deal in this
    // type.
    BindTrackingPoint(vexo);
    BindImageLayer(vexo);
}
