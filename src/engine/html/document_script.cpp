

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "base/io/creation_record.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_io_stream.h"
#include "base/text/app_strings.h"
#include "base/text/qk_string_list.h"
#include "base/thread/caught_failure.h"
#include "base/util/scope_guard.h"
#include "engine/document/soundtrack.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/earlier_exports.h"
#include "engine/html/layer_writer.h"
#include "engine/io/type_tag.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/render/render_job.h"
#include "engine/vexo_globals.h"
#include "media/audio/audio_conversion.h"
#include "media/audio/sound_file.h"
#include "media/audio/sound_library.h"
#include "media/audio/vorbis_library.h"

namespace {

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kLowRate = 11025;
constexpr int kHighRate = 44100;
/// A WAV file gives its sizes in 32 bits, so that one of 16-bit stereo holds at most this many frames: some hours.
constexpr int64_t kWavHeaderBytes = 44;
constexpr int64_t kWavFrameBytes = 4;
constexpr int64_t kLongestWav = (int64_t{UINT32_MAX} - kWavHeaderBytes) / kWavFrameBytes;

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

/// The files of one mix, in the order that the player's keys are written.
enum MixFile { kLowWav, kHighWav, kMp4, kOgg, kMixFileCount };

struct MixFileName {
    const char* fKeyEnding;
    const char* fFileEnding;
};

constexpr MixFileName kMixFiles[kMixFileCount] = {
    {"_wav_lo", "_lo.wav"}, {"_wav_hi", "_hi.wav"}, {"_mp4", ".mp4"}, {"_ogg", ".ogg"}};

/// Runs `write` on a thread of its own, as the encoders take most of the export's time, and flushes as the caller
/// would. Where no thread can be had, as when the system's threads or memory have run out, it runs here. What it
/// throws, as when memory runs out for an encoder, is kept in `thrown` for the export to fail with, once joined.
std::jthread WriteAside(const std::function<void()>& write, std::exception_ptr& thrown) {
    try {
        return std::jthread([write, &thrown, unflushed = ScopedUnflushedWrites::Active(),
                             folders = ScopedFolderFlushesAtEnd::Current(), made = ScopedCreationRecord::Current()] {
            thrown = CaughtFailure([&] {
                std::optional<ScopedUnflushedWrites> temporary;
                if (unflushed)
                    temporary.emplace();
                const ScopedFolderFlushesAtEnd sameFolders(folders);
                std::optional<ScopedCreationRecord> sameRecord;
                if (made)
                    sameRecord.emplace(made);
                write();
            });
        });
    } catch (const std::system_error&) {
        thrown = CaughtFailure(write);
        return {};
    }
}

/// Why a file of the mix could not be written, where that is known: a library that it needs, or the system's reason.
QK_String WhyNotWritten(MixFile file, int error) {
    if (file != kMp4 && !LoadSoundLibrary())
        return AppString("/Vexo/Document/NoSoundLibrary=The sound library could not be loaded.");
    if (file == kOgg && !LoadVorbisLibrary())
        return AppString("/Vexo/Document/NoVorbisEncoder=The Ogg Vorbis encoder could not be loaded.");
    return error != 0 ? QK_String(std::strerror(error)) : QK_String();
}

/// The file and, when known, why.
QK_String NotWritten(const QK_Path& path, MixFile file, int error) {
    const QK_String why = WhyNotWritten(file, error);
    return path + (why.IsEmpty() ? why : ": " + why);
}

/// Writes the mix in every format, unless `reuse` finds it there, and names each file. True when there is any. The
/// document is mixed here, and the files are encoded side by side; the MP4 is made from the 44100 Hz WAV. The Ogg and
/// MP4 that could not be made are named in `leftOut`, when given.
bool WriteMix(VexoDoc& doc, QK_IoStream& stream, const QK_Path& exportFolder, const Mix& mix, bool reuse,
              QK_StringList* leftOut) {
    const ScopedValue scope(doc.fHTML5AudioScope, mix.fScope);
    const QK_String folder = AppString("/Vexo/Document/audio=audio");
    exportFolder.Child(folder).CreateDir();
    const auto address = [&](MixFile file) { return folder + "/" + mix.fBaseName + kMixFiles[file].fFileEnding; };
    std::array<QK_Path, kMixFileCount> paths;
    std::array<bool, kMixFileCount> present = {};
    for (int file = 0; file < kMixFileCount; ++file) {
        paths[file] = exportFolder.Child(address(MixFile(file)));
        present[file] = reuse && paths[file].FileExists();
    }

    // A sound whose file claims a rate of a few samples a second lasts for days: its mix would not fit a WAV, nor
    // the memory in which it is made.
    for (const auto& [file, rate] : {std::pair(kLowWav, kLowRate), {kHighWav, kHighRate}}) {
        if (!present[file] && SoundtrackLength(doc, mix.fFirstFrame, mix.fLastFrame, rate) > kLongestWav) {
            stream.SetErrorMessage("Could not write " + paths[file] + ": " + std::strerror(EFBIG));
            return false;
        }
    }
    const auto mixed = [&](bool needed, int rate) {
        return needed ? MixSoundtrack(doc, mix.fFirstFrame, mix.fLastFrame, rate) : std::vector<float>();
    };
    const std::optional<std::vector<float>> lowMix = mixed(!present[kLowWav], kLowRate);
    const std::optional<std::vector<float>> highMix = mixed(!present[kHighWav] || !present[kOgg], kHighRate);
    if (!lowMix || !highMix) {
        // The mix is made whole before it is written, and one of some hours may not fit the memory.
        stream.SetErrorMessage("Could not write " + paths[lowMix ? kHighWav : kLowWav] + ": " + std::strerror(ENOMEM));
        return false;
    }
    const std::vector<float>& low = *lowMix;
    const std::vector<float>& high = *highMix;
    std::array<int, kMixFileCount> why = {};  // each file's errno when it could not be written
    const auto writeWav = [&](MixFile file, const std::vector<float>& samples, int rate) {
        present[file] = WriteSoundtrack(paths[file], samples, kWav, rate);
        if (!present[file])
            why[file] = SoundtrackWriteErrorNumber();
    };
    std::array<std::exception_ptr, 3> thrown;  // by each writer
    {
        std::vector<std::jthread> writers;
        if (!present[kLowWav])
            writers.push_back(WriteAside([&] { writeWav(kLowWav, low, kLowRate); }, thrown[0]));
        writers.push_back(WriteAside(
            [&] {
                if (!present[kHighWav])
                    writeWav(kHighWav, high, kHighRate);
                if (present[kHighWav] && !present[kMp4])
                    present[kMp4] = QK_ConvertWAVToMP4Audio(paths[kHighWav], paths[kMp4]);
            },
            thrown[1]));
        if (!present[kOgg])
            writers.push_back(WriteAside(
                [&] {
                    present[kOgg] = WriteSoundtrack(paths[kOgg], high, kVorbis, kHighRate);
                    if (!present[kOgg])
                        why[kOgg] = SoundtrackWriteErrorNumber();
                },
                thrown[2]));
    }
    for (const std::exception_ptr& failure : thrown) {
        if (failure) {
            stream.SetErrorMessage(ExceptionFailureText(failure));
            return false;
        }
    }

    // Every player can play the WAVs, so a mix whose WAV could not be written, as on a full disk, would leave the page
    // without its sound, or some browsers without theirs: the export fails. An encoder that is missing only leaves
    // out the Ogg or the MP4.
    for (const MixFile file : {kLowWav, kHighWav}) {
        if (!present[file] && !(file == kLowWav ? low : high).empty())
            stream.SetErrorMessage("Could not write " + NotWritten(paths[file], file, why[file]));
    }
    // Every browser plays the WAVs, but some play a page's sound only from its Ogg or its MP4, and the user is told.
    for (const MixFile file : {kMp4, kOgg}) {
        if (leftOut && present[kHighWav] && !present[file])
            leftOut->Add(NotWritten(paths[file], file, why[file]));
    }
    for (int file = 0; file < kMixFileCount; ++file) {
        // The MP4 is offered only beside its WAV.
        if (present[file] && (file != kMp4 || present[kHighWav]))
            stream.JSONWrite(QK_String(mix.fKey) + kMixFiles[file].fKeyEnding,
                             address(MixFile(file)).URLEncode().Buffer(), true);
    }
    const bool any = present[kLowWav] || present[kHighWav] || present[kOgg];
    if (any)
        stream.JSONWrite(mix.fKey, true, true);
    return any;
}

void WriteSound(VexoDoc& doc, QK_IoStream& stream, const QK_Message& options) {
    const bool preview = options.GetBool("preview");
    NoticeMovedSounds(doc);
    if (VexoGlobals::TakeAudioChange() || !preview)
        doc.fHTML5AudioUpToDate = {};
    auto* leftOut = static_cast<QK_StringList*>(options.GetPtr("soundFilesLeftOut"));
    const auto write = [&](const Mix& mix, bool& upToDate) {
        upToDate = WriteMix(doc, stream, options.GetString("htmlFolderPath"), mix, upToDate, leftOut) && preview;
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
    // The player starts the file over at its end, so it ends where the sound does: a frame after would be silence.
    background.fLastFrame = background.fFirstFrame + sound.LastSoundingFrame() - 1;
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
    // A player that is not told leans the camera as far as a story that was never set to lean otherwise does.
    const float tilt = doc.CountLayers() > 0 ? doc.Layer(0)->Metadata()->GetOr(kCameraTiltKey, kDefaultCameraTilt)
                                             : kDefaultCameraTilt;
    if (tilt != kDefaultCameraTilt)
        stream.JSONWrite("cameraTilt", tilt, true);
    // A player that is not told films the story in 3D, as every story exported before says nothing.
    if (!doc.Allow3D())
        stream.JSONWrite("allow3D", false, true);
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
    stream->Write(ExportScriptOpening(project.View()).c_str());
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
