#include "media/movie/qk_movie_reader.h"

#include "base/io/qk_path.h"
#include "media/movie/media_plugin_video_reader.h"
#include "media/movie/qt_reader.h"

namespace {

constexpr int kClosedSide = 8;
constexpr float kClosedFramesPerSecond = 30;

}  // namespace

QK_MovieReader::QK_MovieReader() = default;
// Defined here, where the back end's type is complete, as `unique_ptr` needs for deleting it.
QK_MovieReader::~QK_MovieReader() = default;

bool QK_MovieReader::Open(const char* path) {
    // Comes first, so that `IsValid` below can only speak of this path, and a refused path leaves
    // the reader closed.
    Close();
    if (QK_Path(path).Supertype() != "video")
        return false;
    const auto openWith = [&](std::unique_ptr<MovieReaderBackEnd> backEnd) {
        // A back end that fails is destroyed along with its error, so `GetError` is null after a
        // failed `Open`.
        if (backEnd->Open(path))
            fBackEnd = std::move(backEnd);
        return IsValid();
    };
    if (MayUsePlugins() && openWith(std::make_unique<MediaPluginVideoReader>(fHardwareAcceleration)))
        return true;
    return MayUseQuickTime() && openWith(std::make_unique<QTReader>());
}

void QK_MovieReader::Close() {
    fBackEnd.reset();
}

int QK_MovieReader::GetWidth() const {
    return fBackEnd ? fBackEnd->GetWidth() : kClosedSide;
}

int QK_MovieReader::GetHeight() const {
    return fBackEnd ? fBackEnd->GetHeight() : kClosedSide;
}

float QK_MovieReader::GetFps() const {
    return fBackEnd ? fBackEnd->GetFps() : kClosedFramesPerSecond;
}

double QK_MovieReader::GetExactFps() const {
    return fBackEnd ? fBackEnd->GetExactFps() : kClosedFramesPerSecond;
}

int QK_MovieReader::GetNumFrames() const {
    return fBackEnd ? fBackEnd->GetNumFrames() : 1;
}

int QK_MovieReader::GetCurFrame() const {
    return fBackEnd ? fBackEnd->GetCurFrame() : 0;
}

bool QK_MovieReader::ReadFrame(int frame, const QK_image* image) {
    return fBackEnd && fBackEnd->ReadFrame(frame, image);
}

QK_Error* QK_MovieReader::GetError() const {
    return fBackEnd ? fBackEnd->GetError() : nullptr;
}
