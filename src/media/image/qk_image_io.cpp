#include "media/image/qk_image_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/io/file_replacement.h"
#include "base/io/qk_path.h"
#include "base/math/numeric.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/codecs/img_plugin.h"
#include "media/image/exif_orientation.h"
#include "media/image/image_limits.h"
#include "media/image/library/ez_image.h"
#include "media/image/psd/qk_psd_reader.h"

int QK_ImageIo::Format_JPEG = 0;
int QK_ImageIo::Format_BMP = 0;
int QK_ImageIo::Format_TGA = 0;
int QK_ImageIo::Format_PNG = 0;
int QK_ImageIo::Format_PSD = 0;
QK_String QK_ImageIo::ReadFormatList;

namespace {

constexpr int kPsdFormatNumber = 4096;
constexpr char kPsdMimeType[] = "image/x-photoshop";
constexpr char kLayerMark = '*';

// What the registered plug-ins offer, in their order. A write format's place is its number.
std::vector<ImgReadType> gReadTypes;
std::vector<ImgWriteFormat> gWriteFormats;

/// The index of the first record whose `field` is `text`; -1 when there is none.
template <typename Record>
int Find(const std::vector<Record>& records, const char* Record::*field, const QK_String& text) {
    const auto found = std::ranges::find_if(records, [&](const Record& record) { return text == record.*field; });
    return found == records.end() ? -1 : static_cast<int>(found - records.begin());
}

/// Room for a file to be encoded into, kept by each thread that encodes, so that an export's writer puts each frame
/// into memory that it touched already (a stream that grew afresh for every file took a dozen page faults a frame,
/// and a copy at each step of its growth). Grown by doubling to fit a file, up to the most that is kept.
constexpr size_t kFirstRoomBytes = 256 << 10;
constexpr size_t kMostKeptRoomBytes = 8 << 20;

/// Memory that a file is encoded into. Its pages are touched as files first reach them.
struct EncodingRoom {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;

    void Resize(size_t newSize) {
        bytes = std::make_unique_for_overwrite<char[]>(newSize);
        size = newSize;
    }
};

/// Encodes into `room` from its start, and gives the number of bytes written; `room.size` when they may not have fit,
/// or -1 when `write` failed for another reason.
int64_t EncodeInto(ImgWriteFormat::Write write, const QK_image& image, int quality, const EncodingRoom& room) {
    FILE* file = fmemopen(room.bytes.get(), room.size, "wb");
    if (!file)
        return -1;
    const bool written = write(file, image, quality);
    // What reached the room; a stream of memory writes nothing past its end, and fails the write that would.
    const bool flushed = std::fflush(file) == 0;
    const long end = std::ftell(file);
    const bool closed = std::fclose(file) == 0;
    if (end < 0)
        return -1;
    // Such a stream stops a byte short of its end, or writes a terminating zero into its last byte: a file that comes
    // within a byte of the end may not have fit.
    if (size_t(end) + 1 >= room.size)
        return int64_t(room.size);
    return written && flushed && closed ? int64_t(end) : -1;
}

/// Encodes into a stream that grows as it is written, for a file larger than the room kept. Returns as Encode.
int EncodeGrowing(ImgWriteFormat::Write write, const QK_image& image, int quality, std::string* bytes) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    if (!file)
        return kResultWriteFailed;
    const bool written = write(file, image, quality);
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        bytes->assign(buffer, size);
    std::free(buffer);
    return written && closed ? kResultOk : kResultWriteFailed;
}

/// The bytes that `write` gives for a 32-bit image. Returns as QK_ImageIo::SaveImage.
int Encode(ImgWriteFormat::Write write, const QK_image& image, int quality, std::string* bytes) {
    thread_local EncodingRoom room;
    // Whether this thread's last file outgrew the room: the frames of an export are alike, and encoding each of them
    // again into ever larger rooms, a file at a time, would cost more than a stream that grows.
    thread_local bool outgrew = false;
    if (outgrew) {
        const int result = EncodeGrowing(write, image, quality, bytes);
        outgrew = result == kResultOk && bytes->size() + 1 >= kMostKeptRoomBytes;
        return result;
    }
    if (room.size == 0)
        room.Resize(kFirstRoomBytes);
    int64_t size = EncodeInto(write, image, quality, room);
    while (size >= 0 && size_t(size) == room.size && room.size < kMostKeptRoomBytes) {
        room.Resize(2 * room.size);
        size = EncodeInto(write, image, quality, room);
    }
    if (size >= 0 && size_t(size) == room.size) {
        outgrew = true;
        return EncodeGrowing(write, image, quality, bytes);
    }
    if (size >= 0)
        bytes->assign(room.bytes.get(), size_t(size));
    return size >= 0 ? kResultOk : kResultWriteFailed;
}

const ImgWriteFormat* WriteFormat(int index) {
    return index >= 0 && index < std::ssize(gWriteFormats) ? &gWriteFormats[index] : nullptr;
}

QK_String ReadPatterns() {
    QK_String patterns;
    for (const ImgReadType& type : gReadTypes)
        patterns += QK_String(patterns.IsEmpty() ? "*." : ";*.") + type.extension;
    return patterns;
}

int LoadWithPlugin(const char* path, const QK_String& mimeType, QK_BaseImage* image, int maxSide) {
    const int type = Find(gReadTypes, &ImgReadType::mimeType, mimeType);
    if (type < 0)
        return kResultUnknownFormat;
    // Null when the format's library cannot be loaded.
    const std::unique_ptr<ImgRead> read = gReadTypes[type].create();
    if (!read || !read->Start(path, maxSide))
        return kResultNotOpened;
    if (!IsLoadableSize(read->Width(), read->Height()))
        return kResultNoMemory;
    // Even at an unchanged size, for an image of the cache has to let go of pixels that it shares.
    if (image->Initialize(read->Width(), read->Height(), 32) != kResultOk)
        return kResultNoMemory;
    return read->Finish(*image->Image()) ? kResultOk : kResultReadFailed;
}

int LoadPsdLayer(const char* path, int layer, QK_BaseImage* image) {
    QK_PsdReader reader;
    return reader.Open(path) == kResultOk && reader.ReadLayer(layer, image) == kResultOk ? kResultOk
                                                                                         : kResultReadFailed;
}

int LoadAtFileSize(const char* path, QK_BaseImage* image, int maxSide) {
    QK_Path file(path);
    const QK_String layer = file.EndsWith("*") ? file.Substring(1, kLayerMark) : QK_String();
    if (!layer.IsEmpty())
        file = QK_Path(file.Substring(0, kLayerMark));

    // Opening a pipe or a device that has the name of a picture could wait for ever. A folder is in no picture format
    // either, as it always was, but is not given to the decoders, which would print their own words for it.
    if (file.ItemExists() && !IsRegularFile(file))
        return file.DirExists() ? kResultUnknownFormat : kResultNotOpened;
    const QK_String mimeType = file.Type();
    if (!layer.IsEmpty() && layer.AsInt() >= 0 && mimeType == kPsdMimeType)
        return LoadPsdLayer(file, layer.AsInt(), image);
    const int plugin = LoadWithPlugin(path, mimeType, image, maxSide);
    if (plugin == kResultOk)
        return TurnUpright(file, image);
    const int library = QK_ImageIo::LoadImageWithZelkoSDK(path, image);
    if (library == kResultOk)
        return TurnUpright(file, image);
    // A picture too large to hold is not damaged, whatever the library makes of it.
    return plugin == kResultNoMemory && library == kResultUnknownFormat ? kResultNoMemory : library;
}

int ReduceToFit(QK_BaseImage* image, int maxSide, bool smooth) {
    const int longerSide = std::max(image->Width(), image->Height());
    if (maxSide < 1 || longerSide <= maxSide)
        return kResultOk;
    const auto reduce = [&](int side) {
        const float exact = static_cast<float>(maxSide) * static_cast<float>(side) / static_cast<float>(longerSide);
        return side == longerSide ? maxSide : std::clamp(RoundToInt(exact), 1, maxSide);
    };

    const QK_BaseImage reduced(reduce(image->Width()), reduce(image->Height()));
    if (!reduced.IsValid()) {
        image->Free();
        return kResultNoMemory;
    }
    QK_ImageOps::StretchBlit(*image, reduced, 0, 0, reduced.Width(), reduced.Height(), smooth);
    return image->CopyFrom(reduced) == kResultOk ? kResultOk : kResultNoMemory;
}

}  // namespace

void QK_ImageIo::InitImageLoader() {
    ExitImageLoader();
    for (const ImgPlugin& plugin : BuiltInImgPlugins()) {
        gReadTypes.insert(gReadTypes.end(), plugin.readTypes.begin(), plugin.readTypes.end());
        gWriteFormats.insert(gWriteFormats.end(), plugin.writeFormats.begin(), plugin.writeFormats.end());
    }
    Format_JPEG = Find(gWriteFormats, &ImgWriteFormat::extension, "jpg");
    Format_BMP = Find(gWriteFormats, &ImgWriteFormat::extension, "bmp");
    Format_TGA = Find(gWriteFormats, &ImgWriteFormat::extension, "tga");
    Format_PNG = Find(gWriteFormats, &ImgWriteFormat::extension, "png");
    Format_PSD = kPsdFormatNumber;
    ReadFormatList = ReadPatterns() + ";*.jpeg;*.psd;*.tif;*.tiff;*.exr";
}

void QK_ImageIo::ExitImageLoader() {
    gReadTypes.clear();
    gWriteFormats.clear();
}

int QK_ImageIo::LoadImage(const char* path, QK_BaseImage* image, int maxSide, bool defringe) {
    if (const int result = LoadAtFileSize(path, image, maxSide); result != kResultOk)
        return result;
    if (defringe)
        QK_ImageOps::Defringe(*image);
    return ReduceToFit(image, maxSide, true);
}

bool QK_ImageIo::HasReadableHeader(const char* path) {
    const QK_Path file(path);
    if (file.EndsWith("*") || !IsRegularFile(file))
        return false;
    const int type = Find(gReadTypes, &ImgReadType::mimeType, file.Type());
    if (type < 0)
        return false;
    const std::unique_ptr<ImgRead> read = gReadTypes[type].create();
    return read && read->Start(path, 0) && IsLoadableSize(read->Width(), read->Height());
}

int QK_ImageIo::LoadImageWithZelkoSDK(const char* path, QK_BaseImage* image) {
    EzImage source;
    if (source.Load(path) != 0)
        return kResultUnknownFormat;
    if (image->Initialize(static_cast<int>(source.Width()), static_cast<int>(source.Height()), 32) != kResultOk)
        return kResultReadFailed;
    source.CopyToARGB32(reinterpret_cast<char*>(image->Bits()), image->RowBytes(), false);
    for (int y = 0; y < image->Height(); ++y) {
        for (Pixel32& pixel : std::span(image->Row32(y), image->Width()))
            pixel = {pixel.b, pixel.g, pixel.r, pixel.a};
    }
    return kResultOk;
}

int QK_ImageIo::LoadThumbnail(const char* path, QK_BaseImage* image, int maxSide) {
    QK_BaseImage thumbnail;
    int result = LoadWithPlugin(path, QK_Path(path).Type(), &thumbnail, maxSide);
    if (result == kResultOk)
        result = TurnUpright(path, &thumbnail);
    if (result == kResultOk)
        result = ReduceToFit(&thumbnail, maxSide, false);
    return result == kResultOk ? image->CopyFrom(thumbnail) : result;
}

int QK_ImageIo::LongestSide(int format) {
    if (format == Format_TGA)
        return kTgaLongestSide;
    return format == Format_JPEG ? kJpegLongestSide : 0;
}

int QK_ImageIo::SaveImage(const char* path, const QK_BaseImage* image, int format, int quality, int* errorNumber) {
    int unused = 0;
    errorNumber = errorNumber ? errorNumber : &unused;
    *errorNumber = 0;
    const ImgWriteFormat* writeFormat = WriteFormat(format);
    if (!writeFormat)
        return kResultUnknownFormat;
    if (!image->Image()->Is32Bit())
        return kResultWriteFailed;
    FileReplacement file(path);
    if (!file.IsOpen()) {
        *errorNumber = file.ErrorNumber();
        return kResultWriteFailed;
    }
    errno = 0;
    if (!writeFormat->write(file.File(), *image->Image(), quality)) {
        // An encoder that gives up on a failed write leaves its errno.
        *errorNumber = std::ferror(file.File()) ? errno : 0;
        return kResultWriteFailed;
    }
    if (!file.Commit()) {
        *errorNumber = file.ErrorNumber();
        return kResultWriteFailed;
    }
    return kResultOk;
}

int QK_ImageIo::EncodeImage(const QK_BaseImage* image, int format, int quality, std::string* bytes) {
    const ImgWriteFormat* writeFormat = WriteFormat(format);
    if (!writeFormat)
        return kResultUnknownFormat;
    return image->Image()->Is32Bit() ? Encode(writeFormat->write, *image->Image(), quality, bytes) : kResultWriteFailed;
}

int QK_ImageIo::EncodeImageOverBlack(QK_BaseImage* image, int format, int quality, std::string* bytes) {
    const ImgWriteFormat* writeFormat = WriteFormat(format);
    if (!writeFormat)
        return kResultUnknownFormat;
    if (!image->Image()->Is32Bit())
        return kResultWriteFailed;
    if (writeFormat->writeOverBlack)
        return Encode(writeFormat->writeOverBlack, *image->Image(), quality, bytes);
    QK_ImageOps::PrepForBlackAlpha(image->Image());
    return Encode(writeFormat->write, *image->Image(), quality, bytes);
}

bool QK_ImageIo::KeepsPixelsOverBlack(int format) {
    const ImgWriteFormat* writeFormat = WriteFormat(format);
    return writeFormat && writeFormat->writeOverBlack;
}

int QK_ImageIo::CountWriteFormats() {
    return static_cast<int>(gWriteFormats.size());
}

const char* QK_ImageIo::GetWriteFormatName(int index) {
    return WriteFormat(index) ? WriteFormat(index)->name : "";
}

const char* QK_ImageIo::GetWriteFormatExtension(int index) {
    return WriteFormat(index) ? WriteFormat(index)->extension : "";
}

bool QK_ImageIo::CanReadImage(const char* path) {
    return Find(gReadTypes, &ImgReadType::extension, QK_Path(path).Extension()) >= 0;
}

bool QK_ImageIo::CanWriteImage(const char* path) {
    return Find(gWriteFormats, &ImgWriteFormat::extension, QK_Path(path).Extension()) >= 0;
}

void QK_ImageIo::GetReadFilter(char* out) {
    std::snprintf(out, kFilterCapacity, "Image Files|%s|All Files (*.*)|*.*||", ReadPatterns().Buffer());
}

void QK_ImageIo::GetWriteFilter(char* out) {
    QK_String filter;
    for (const ImgWriteFormat& format : gWriteFormats) {
        QK_String label(format.extension);
        label.ToUpper();
        filter += label + "|*." + format.extension + "|";
    }
    std::snprintf(out, kFilterCapacity, "%s|", filter.Buffer());
}
