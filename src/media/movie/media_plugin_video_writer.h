#pragma once

#include <vector>
#include "gfx/image/qk_base_image.h"

#include "media/audio/sound_file.h"
#include "media/movie/movie_back_end.h"
#include "media/plugin/b_media_file.h"

/// Writes a movie as an output preset describes it. The sound goes in with the frames, and ends with them.
class MediaPluginVideoWriter : public MovieWriterBackEnd {
public:
    explicit MediaPluginVideoWriter(const char* presetName, const char* soundtrack = nullptr,
                                    bool hardwareAcceleration = true)
        : fPresetName(presetName), fSoundtrack(soundtrack), fHardwareAcceleration(hardwareAcceleration) {}

    /// Before `Open`.
    void SetSoundtrack(const char* path) { fSoundtrack = path; }

    bool Open(const char* path, float fps, int frameCount, const QK_image* frameImage) override;
    bool AddFrame(const QK_image* frame) override;
    bool TakesYuv420Frames() const override { return fWriting && fFile->TakesYuv420Frames(); }
    bool AddFrame(Yuv420Image& frame) override;
    bool AddSoundtrack(const char* /*path*/) override { return true; }
    bool Close() override;
    /// Lets go of the file without finishing it.
    void Cleanup();

private:
    bool OpenPresetFile(const char* path);
    bool AddAudioStream();
    const void* PackedPixels(const QK_image& frame);
    template <class Write>
    bool AddFrameBy(Write write);
    bool WriteSound(double start, double end);
    int64_t FirstSoundFrameOf(int frame) const;

    QK_String fPresetName;
    QK_String fSoundtrack;
    bool fHardwareAcceleration;
    std::unique_ptr<BMediaFile> fFile;
    std::unique_ptr<SoundFileReader> fSound;  ///< Read as the frames need it.
    std::vector<short> fSamples;
    QK_BaseImage fPackedFrame;
    double fFramesPerSecond = 30;
    int fFramesWritten = 0;
    bool fWriting = false;
    bool fMissingFrame = false;  ///< Such a movie is never finished.
};
