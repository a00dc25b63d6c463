/*
 * Keeps the streams of a media file, which of them are current, and a pixel map that fits the
 * current video stream. Adding a stream does not select it; selecting one disconnects the former
 * stream and connects the new one. Clearing the file destroys the streams and the map, so pointers
 * to them must not be kept beyond that.
 */
#include "media/plugin/b_media_file.h"

#include <algorithm>
#include <climits>

namespace {

template <class Stream>
Stream* StreamAt(const BArray<std::unique_ptr<Stream>>& streams, long index) {
    return streams.HasIndex(index) ? streams[index].get() : nullptr;
}

}  // namespace

void BMediaFile::Clear() {
    DestroyBitmap();
    fVideoStreams.Clear();
    fAudioStreams.Clear();
}

long BMediaFile::AddVideoStream(BMediaVideoStream* stream) {
    fVideoStreams.Append(std::unique_ptr<BMediaVideoStream>(stream));
    return fVideoStreams.Count() - 1;
}

long BMediaFile::AddAudioStream(BMediaAudioStream* stream) {
    fAudioStreams.Append(std::unique_ptr<BMediaAudioStream>(stream));
    return fAudioStreams.Count() - 1;
}

BMediaVideoStream* BMediaFile::VideoStream(long index) const {
    // The current index is itself -1 until a stream is selected, so asking for the current one
    // then gives null.
    return StreamAt(fVideoStreams, index == kCurrentStream ? fCurrentVideoStream : index);
}

BMediaAudioStream* BMediaFile::AudioStream(long index) const {
    return StreamAt(fAudioStreams, index == kCurrentStream ? fCurrentAudioStream : index);
}

bool BMediaFile::AllStreamsValid() const {
    const auto isValid = [](const auto& stream) { return stream->Valid(); };
    // A file without streams counts as valid, since `all_of` is true for an empty range.
    return std::ranges::all_of(fVideoStreams, isValid) && std::ranges::all_of(fAudioStreams, isValid);
}

void BMediaFile::SetCurrentVideoStream(long index) {
    // The new index is stored before the handler runs, so an override that asks for the current
    // stream already gets the new one. The handler needs the former index to disconnect the old
    // stream.
    HandleNewVideoStream(std::exchange(fCurrentVideoStream, index), index);
}

void BMediaFile::SetCurrentAudioStream(long index) {
    HandleNewAudioStream(std::exchange(fCurrentAudioStream, index), index);
}

void BMediaFile::HandleNewVideoStream(long former, long current) {
    if (BMediaVideoStream* stream = StreamAt(fVideoStreams, former))
        stream->Disconnect();
    if (BMediaVideoStream* stream = StreamAt(fVideoStreams, current)) {
        // `Info()` must not return null for a stream that can be selected.
        const BMediaVideoStreamInfo& info = *stream->Info();
        // Done before connecting, so that the pixel map already has the stream's size and depth
        // when `Connect` runs.
        SetPixelFormat(info.width, info.height, info.bitsPerPixel, kChannelFormatARGB);
        stream->Connect();
    }
}

void BMediaFile::HandleNewAudioStream(long former, long current) {
    if (BMediaAudioStream* stream = StreamAt(fAudioStreams, former))
        stream->Disconnect();
    if (BMediaAudioStream* stream = StreamAt(fAudioStreams, current))
        stream->Connect();
}

void BMediaFile::PrepareForRender(void* context) {
    if (BMediaAudioStream* stream = AudioStream(kCurrentStream))
        stream->PrepareForRender(nullptr);
    if (BMediaVideoStream* stream = VideoStream(kCurrentStream))
        stream->PrepareForRender(context);
}

void BMediaFile::SetPixelFormat(unsigned long width, unsigned long height, unsigned long bitsPerPixel,
                                E_CHANNELFORMAT format) {
    // Stored ahead of the early return, as a change of format alone keeps the map and its pixels.
    fChannelFormat = format;
    if (width == fWidth && height == fHeight && bitsPerPixel == fBitsPerPixel)
        return;
    fWidth = width;
    fHeight = height;
    fBitsPerPixel = bitsPerPixel;
    // Destroys the map rather than resizing it, so a pointer obtained from `PixMap()` is no longer
    // valid after a change of size or depth.
    DestroyBitmap();
    CreateBitmap();
}

bool BMediaFile::CreateBitmap() {
    if (!fPixMap)
        fPixMap = std::make_unique<BPixMap>();
    // A side too long for a short becomes 0 instead of wrapping: 40,000 would otherwise turn into
    // -25,536.
    const auto side = [](unsigned long length) { return static_cast<short>(length <= SHRT_MAX ? length : 0); };
    fPixMap->IPixMap(side(fWidth), side(fHeight), false, static_cast<short>(fBitsPerPixel));
    return fPixMap->Valid();
}

bool BMediaFile::DestroyBitmap() {
    fPixMap.reset();
    return true;
}

bool BMediaFile::SetPreset(const BMediaPreset& preset) {
    // Returning false from an override makes `BMediaPreset::OpenFile` delete the file and give
    // null.
    fPreset = preset;
    return true;
}
