

#include "base/io/qk_io_stream.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/layer_writer.h"
#include "engine/io/type_tag.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/vexo_globals.h"
#include "media/audio/audio_conversion.h"
#include "media/audio/sound_file.h"

namespace {

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kLowRate = 11025;
constexpr int kHighRate = 44100;

/// One of the two mixes that the player plays.
struct Mix {
    const char* fKey;
    QK_String fBaseName;
    AudioScope fScope;
    int fFirstFrame;
    int fLastFrame;
};

void NoticeMovedSounds(VexoDoc& doc) {
    std::vector<VexoLayer*> layers;
    doc.GatherAudioLayers(layers);
    std::vector<int> offsets;
    for (const VexoLayer* layer : layers)
        offsets.push_back(layer->TotalTimingOffset());
    if (offsets != doc.fHTML5AudioOffsets)
        VexoGlobals::NoteAudioChange();
    doc.fHTML5AudioOffsets = std::move(offsets);
}

/// Writes the mix in every format, unless `reuse` finds it there, and names each file. True when there is any.
bool WriteMix(VexoDoc& doc, QK_IoStream& stream, const QK_Path& exportFolder, const Mix& mix, bool reuse) {
    const ScopedValue scope(doc.fHTML5AudioScope, mix.fScope);
    const QK_String folder = AppString("/Vexo/Document/audio=audio");
    exportFolder.Child(folder).CreateDir();
    const auto address = [&](const char* ending) { return folder + "/" + mix.fBaseName + ending; };
    const auto offer = [&](const char* keyEnding, const char* fileEnding, auto write) {
        const QK_Path path = exportFolder.Child(address(fileEnding));
        const bool present = (reuse && path.FileExists()) || write(path);
        if (present)
            stream.JSONWrite(QK_String(mix.fKey) + keyEnding, address(fileEnding).URLEncode().Buffer(), true);
        return present;
    };
    const auto mixedAs = [&](int format, int rate) {
        return [&, format, rate](const char* path) {
            return doc.ExportSoundtrack(path, mix.fFirstFrame, mix.fLastFrame, format, rate);
        };
    };

    bool any = offer("_wav_lo", "_lo.wav", mixedAs(kWav, kLowRate));
    if (offer("_wav_hi", "_hi.wav", mixedAs(kWav, kHighRate))) {
        const QK_Path wav = exportFolder.Child(address("_hi.wav"));
        offer("_mp4", ".mp4", [&](const char* path) { return QK_ConvertWAVToMP4Audio(wav, path); });
        any = true;
    }
    any |= offer("_ogg", ".ogg", mixedAs(kVorbis, kHighRate));
    if (any)
        stream.JSONWrite(mix.fKey, true, true);
    return any;
}

void WriteSound(VexoDoc& doc, QK_IoStream& stream, const QK_Message& options) {
    const bool preview = options.GetBool("preview");
    NoticeMovedSounds(doc);
    if (VexoGlobals::TakeAudioChange() || !preview)
        doc.fHTML5AudioUpToDate = {};
    const auto write = [&](const Mix& mix, bool& upToDate) {
        upToDate = WriteMix(doc, stream, options.GetString("htmlFolderPath"), mix, upToDate) && preview;
    };
    write({"soundtrack", AppString("/Vexo/Document/soundtrack=soundtrack"), kAudioInGroups, doc.StartFrame(),
           doc.EndFrame()},
          doc.fHTML5AudioUpToDate[0]);

    Mix background = {"backgroundAudio", AppString("/Vexo/Document/backgroundaudio=backgroundaudio"), kTopLevelAudio,
                      doc.StartFrame(), doc.EndFrame()};
    if (doc.CountLayers() != 2 || doc.Layer(1)->LayerType() != LT_AUDIO)
        return write(background, doc.fHTML5AudioUpToDate[1]);

    // The player loops a story's background sound, so it is written just once.
    auto& sound = static_cast<AudioLayer&>(*doc.Layer(1));
    const bool looped = sound.AudioLooping();
    sound.SetAudioLooping(false);
    background.fFirstFrame = 1 - sound.TotalTimingOffset();
    background.fLastFrame = background.fFirstFrame + sound.LayerDuration();
    write(background, doc.fHTML5AudioUpToDate[1]);
    sound.SetAudioLooping(looped);
}

void WriteSettings(const VexoDoc& doc, QK_IoStream& stream, const QK_Message& options) {
    const auto flag = [&](const char* key) { return doc.CountLayers() > 0 && doc.Layer(0)->Metadata()->GetBool(key); };
    stream.JSONWrite(kTypeTagKey, "VexoDoc", true);
    stream.JSONWrite("width", doc.Width(), true);
    stream.JSONWrite("height", doc.Height(), true);
    stream.JSONWrite("startFrame", doc.StartFrame(), true);
    stream.JSONWrite("endFrame", doc.EndFrame(), true);
    stream.JSONWrite("fps", doc.Fps(), true);
    stream.JSONWrite("backCol", doc.BackCol(), true);
    stream.JSONWrite("transparentBackground", flag("transparent_background"), true);
    stream.JSONWrite("autoPlay", flag("auto_play"), true);
    stream.JSONWrite("fullScreen", options.GetBool("fullScreen"), true);
    stream.JSONWrite("iBooksWidget", options.GetBool("iBooksWidget"), true);
}

}  // namespace

void VexoDoc::Export(QK_IoStream* stream, VexoExportType type, QK_Message& options) {
    if (type != kExportHTML5) {
        for (const auto& layer : Layers()) {
            if (layer->SupportsExportType(type) && layer->IsVisible() && !layer->IsEditOnly())
                layer->Export(stream, type, options);
        }
        return;
    }

    const QK_String project = options.GetOr("projName", "demo");
    stream->Write("'use strict';\n\nvar " + project + " = {};\n\nqk.AddLoadEvent(function()\n{\n\nvar docStr = '{\\\n");
    WriteSettings(*this, *stream, options);
    WriteSound(*this, *stream, options);

    LayerWriter writer(*stream, options);
    writer.WriteChannel("cameraTrack", fCameraTrack);
    writer.WriteChannel("cameraZoom", fCameraZoom);
    writer.WriteChannel("cameraRoll", fCameraRoll);
    writer.WriteChannel("cameraPanTilt", fCameraPanTilt);
    writer.WriteLayers(Layers());

    stream->Write("';\n\n\t" + project + ".doc = qk.Unserialize(docStr);\n");
    stream->Write("\t" + project + ".view = new VexoView(\"" + project + "_canvas\");\n");
    stream->Write("\t" + project + ".view.SetDocument(" + project + ".doc);\n");
    stream->Write("\tCreateVexoPlaybackControls(\"" + project + "\", " + project + ".view);\n});\n");
}
