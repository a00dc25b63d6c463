#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/io/qk_io_stream.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/layer_writer.h"
#include "engine/layer/image/image_layer.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kJpegQuality = 85;
constexpr int kPngQuality = 100;
constexpr size_t kLongestBaseName = 200;
constexpr int kMostRenamings = 10'000;

// A scaled picture has at most this many times the pixels of the frame, which counts up to the size below.
constexpr double kMostFramesOfPixels = 3;
constexpr int kWidestFrame = 1280;
constexpr int kTallestFrame = 720;
constexpr int kSmallestReducedSide = 128;
constexpr double kSmallCopyPixels = 2'500'000;

/// One file of a picture.
struct Rendition {
    const char* fSuffix;
    int fWidth;
    int fHeight;

    double Pixels() const { return double(fWidth) * fHeight; }
    Rendition LimitedTo(double pixels, const char* suffix) const {
        const double scale = std::min(1.0, std::sqrt(pixels / Pixels()));
        return {suffix, std::max(1, RoundToInt(fWidth * scale)), std::max(1, RoundToInt(fHeight * scale))};
    }
};

/// The main file, and then its reduced copies.
std::vector<Rendition> PlanRenditions(const QK_BaseImage& picture, const VexoDoc* scaleFor) {
    Rendition main = {"", std::max(picture.Width(), 0), std::max(picture.Height(), 0)};
    if (!scaleFor || !picture.IsValid())
        return {main};
    const int framePixels = std::min(scaleFor->Width(), kWidestFrame) * std::min(scaleFor->Height(), kTallestFrame);
    if (framePixels > 0)
        main = main.LimitedTo(kMostFramesOfPixels * framePixels, "");
    std::vector<Rendition> plan = {main};
    for (const char* suffix : {"_half", "_quarter", "_eighth"}) {
        const Rendition copy = {suffix, plan.back().fWidth / 2, plan.back().fHeight / 2};
        if (std::min(copy.fWidth, copy.fHeight) < kSmallestReducedSide)
            break;
        plan.push_back(copy);
    }
    return plan;
}

/// The plan with the small copy that a very large picture gets too, which the player does not list.
std::vector<Rendition> WithSmallCopy(std::vector<Rendition> plan) {
    if (plan[0].Pixels() > kSmallCopyPixels)
        plan.push_back(plan[0].LimitedTo(kSmallCopyPixels, "_small"));
    return plan;
}

std::vector<const char*> CopySuffixes(std::span<const Rendition> files) {
    std::vector<const char*> suffixes;
    for (const Rendition& copy : files.subspan(1))
        suffixes.push_back(copy.fSuffix);
    return suffixes;
}

void SaveRenditions(const QK_BaseImage& picture, std::span<const Rendition> files, const QK_Path& path,
                    QK_IoStream& stream) {
    for (const auto& [suffix, width, height] : files) {
        QK_BaseImage scaled;
        const bool asItIs = width == picture.Width() && height == picture.Height();
        if (!asItIs && scaled.Initialize(width, height, 32) == kResultOk)
            QK_ImageOps::StretchBlit(picture, scaled, 0, 0, width, height, true);
        SaveExportedPicture(asItIs ? picture : scaled, PictureVariant(path, suffix), stream);
    }
}

/// The longer side of the picture of a layer whose own pixels are `side` across, with its effects drawn in: the
/// picture reaches beyond the layer, and gets as many more pixels, so that the layer keeps those of its source.
int BakedLongSide(VexoLayer& layer, int frame, int side) {
    // A shadow thrown very far must not ask for a picture larger than this.
    constexpr int kLargestBakedSide = 4096;
    const auto longer = [](const QK_BBox& box) { return std::max(box.Extent().x, box.Extent().y); };
    const float own = longer(layer.Bounds(frame));
    const float reached = longer(layer.PictureBounds(frame));
    if (!(own > 0) || reached <= own)
        return side;
    return std::max(side, std::min(kLargestBakedSide, RoundToInt(float(side) * reached / own)));
}

/// Whether the picture is written with the layer's effects drawn into it: the player itself only blurs a picture, and
/// only one whose blur changes keeps it for the player to draw.
bool HasEffectsToBake(const VexoLayer& layer) {
    const float blur = layer.fBlur.GetValue(0);
    bool steadyBlur = blur > kEpsilon;
    for (int id = 0; id < layer.fBlur.CountKeys(); ++id)
        steadyBlur &= std::abs(layer.fBlur.GetValueByID(id) - blur) <= kEpsilon;
    const bool colored = layer.fLayerColorOn.GetValue(0) || *layer.HsvImage();
    const bool filtered = layer.fThreshold.GetValue(0) > kEpsilon || layer.fAmbientOcclusion.GetValue(0) > kEpsilon;
    return steadyBlur || colored || filtered || layer.fLayerShadow.GetValue(0) || layer.fLayerShading.GetValue(0) ||
           layer.fLayerOutline.GetValue(0);
}

/// Safe as the name of a file, and in an address.
QK_String FileNameFor(const VexoLayer& layer, const QK_BaseImage& picture) {
    std::string name;
    for (const unsigned char byte : std::string_view(layer.Name())) {
        const bool unsafe = byte < ' ' || byte == 0x7F || byte == '/' || byte == '\\' || byte == '?';
        if (byte < 0x80 && name.size() < kLongestBaseName)
            name += unsafe ? '_' : char(byte);
    }
    return (name.empty() ? "image" : name) + (QK_ImageOps::IsImageOpaque(picture) ? ".jpg" : ".png");
}

/// Equal for layers of one source whose masks, effects and orientation leave them the same pixels.
QK_String PictureIdentity(const ImageLayer& layer, const QK_BaseImage& picture) {
    return std::string(layer.SourceImage()) + "#" + std::to_string(PixelHash(picture));
}

/// How the picture's files stand on disk, or empty when one of them is missing or no plain file: a file that the user
/// or another export put in the place of one of them, or that they changed, has another size or time.
QK_String FilesStamp(const QK_Path& path, std::span<const Rendition> files) {
    std::string stamp;
    for (const Rendition& file : files) {
        const std::string copy = PictureVariant(path, file.fSuffix).Std();
        std::error_code error;
        if (std::filesystem::symlink_status(copy, error).type() != std::filesystem::file_type::regular)
            return "";
        const auto written = std::filesystem::last_write_time(copy, error).time_since_epoch().count();
        const auto size = std::filesystem::file_size(copy, error);
        if (error)
            return "";
        stamp += "|" + std::to_string(size) + "@" + std::to_string(written);
    }
    return stamp;
}

/// What decides the picture's files: its pixels, and the sizes of its copies.
QK_String RecipeOf(const QK_String& identity, std::span<const Rendition> files) {
    std::string recipe = identity.Std();
    for (const Rendition& file : files)
        recipe += "|" + std::string(file.fSuffix) + std::to_string(file.fWidth) + "x" + std::to_string(file.fHeight);
    return recipe;
}

/// The picture that the preview before wrote for the layer into `folder`, when its files are still there as it wrote
/// them and the layer's picture is the same; else empty. Each preview writes into the folder of the one before.
QK_Path PreviewedPicture(const ImageLayer& layer, const QK_Path& folder, const QK_String& recipe,
                         std::span<const Rendition> files) {
    const QK_Path& path = layer.fExportedImagePath;
    const QK_String stamp = path.IsEmpty() || path.Parent() != folder ? "" : FilesStamp(path, files);
    return !stamp.IsEmpty() && layer.fExportedImageRecipe == recipe + stamp ? path : QK_Path();
}

void WriteReducedCopies(QK_IoStream& stream, std::span<const Rendition> copies, const QK_Path& address) {
    const char* lead = "\"scaledImages\":[{";
    for (const Rendition& copy : copies) {
        stream.Write(std::exchange(lead, ",{"));
        stream.JSONWrite("name", PictureVariant(address, copy.fSuffix).URLEncode().Buffer(), false);
        stream.Write(QK_String::StringWithFormat(",\"width\":%d,\"height\":%d}", copy.fWidth, copy.fHeight));
    }
    if (!copies.empty())
        stream.Write("]\\\n");
}

}  // namespace

size_t PixelHash(const QK_BaseImage& picture) {
    constexpr size_t kMultiplier = 1099511628211;
    size_t hash = size_t(picture.Width());
    for (int y = 0; y < picture.Height(); ++y) {
        const std::string_view row(reinterpret_cast<const char*>(picture.RowPtr(y)),
                                   size_t(picture.Width()) * picture.PixelBytes());
        hash = hash * kMultiplier ^ std::hash<std::string_view>()(row);
    }
    return hash;
}

QK_Path PictureVariant(const QK_Path& path, const char* suffix) {
    return path.LeftToLast('.') + suffix + "." + path.Extension();
}

void SaveExportedPicture(const QK_BaseImage& picture, const QK_Path& path, QK_IoStream& stream) {
    const bool jpeg = path.Extension() == "jpg";
    const int format = jpeg ? QK_ImageIo::Format_JPEG : QK_ImageIo::Format_PNG;
    int why = 0;
    if (!picture.IsValid() ||
        QK_ImageIo::SaveImage(path, &picture, format, jpeg ? kJpegQuality : kPngQuality, &why) != 0)
        stream.SetErrorMessage("Could not write " + path + (why != 0 ? QK_String(": ") + std::strerror(why) : ""));
}

int LayerWriter::NextNumber(const char* counter) {
    const int number = fOptions.GetInt(counter) + 1;
    fOptions.Set(counter, number);
    return number;
}

QK_Path LayerWriter::NewFile(const char* folder, const QK_String& name,
                             std::span<const char* const> copySuffixes) const {
    const QK_Path parent = QK_Path(fOptions.GetString("htmlFolderPath")).Child(folder);
    parent.CreateDir();
    const QK_Path wanted = parent.Child(name);
    // Nor may a copy of the picture take the place of another picture's file, as that of "Sky" would of "Sky_half".
    const auto taken = [&](const QK_Path& path) {
        return path.ItemExists() || path.IsAlias() || std::ranges::any_of(copySuffixes, [&](const char* suffix) {
                   const QK_Path copy = PictureVariant(path, suffix);
                   return copy.ItemExists() || copy.IsAlias();
               });
    };
    QK_Path path = wanted;
    for (int number = 1; number <= kMostRenamings && taken(path); ++number)
        path = wanted.AddFileNameSuffix(number, "_");
    return path;
}

void LayerWriter::WriteImage(ImageLayer& layer) {
    VexoDoc* doc = layer.Doc();
    layer.LoadImage(32, doc);
    const int ownSide = std::max(layer.PixelWidth(), layer.PixelHeight());
    int side = ownSide;
    const bool bakes = doc && side > 0 && HasEffectsToBake(layer);
    if (bakes)
        side = BakedLongSide(layer, doc->CurFrame(), side);
    const bool baked = bakes && layer.CacheLayerImage(doc->CurFrame(), side, side, true) == kResultOk;
    const QK_BaseImage& picture = baked ? layer.fCachedImage : *layer.Image();
    const bool hasFile = picture.IsValid() && fStream.IsDiskFile();
    const auto plan = PlanRenditions(picture, hasFile && fOptions.GetBool("scaleImages") ? doc : nullptr);

    const QK_String folder = AppString("/Layers/ImageLayer/ImagesFolder=images");
    // Only a preview uses the files of the one before: an export goes to a folder of the user's choosing.
    const bool preview = fOptions.GetBool("preview");
    if (!preview)
        layer.fExportedImagePath = "";
    QK_String name = "image" + std::to_string(NextNumber("imageID"));
    if (hasFile) {
        auto* sources = static_cast<QK_StringList*>(fOptions.GetPtr("imageSourceList"));
        auto* destinations = static_cast<QK_StringList*>(fOptions.GetPtr("imageDestinationList"));
        const QK_String identity = PictureIdentity(layer, picture);
        QK_Path path = sources && destinations ? (*destinations)[sources->IndexOf(identity)] : "";
        if (path.IsEmpty()) {
            const std::vector<Rendition> files = WithSmallCopy(plan);
            const QK_String recipe = RecipeOf(identity, files);
            const QK_Path into = QK_Path(fOptions.GetString("htmlFolderPath")).Child(folder);
            path = preview ? PreviewedPicture(layer, into, recipe, files) : "";
            if (path.IsEmpty()) {
                path = NewFile(folder, FileNameFor(layer, picture), CopySuffixes(files));
                SaveRenditions(picture, files, path, fStream);
            }
            if (sources && destinations) {
                sources->Add(identity);
                destinations->Add(path);
            }
            if (preview) {
                layer.fExportedImagePath = path;
                layer.fExportedImageRecipe = recipe + FilesStamp(path, files);
            }
        }
        name = path.Name();
    }
    if (!preview)
        layer.fExportedImagePath = "";

    const float width = baked ? layer.fCachedImageWidth : layer.Width();
    const float height = baked ? layer.fCachedImageHeight : layer.Height();
    const auto drawAt = [&layer, ownSide](int frame) -> std::optional<QK_Vector2> {
        const int frameSide = BakedLongSide(layer, frame, ownSide);
        if (ownSide <= 0 || layer.CacheLayerImage(frame, frameSide, frameSide, true) != kResultOk)
            return std::nullopt;
        return QK_Vector2();
    };
    const std::vector<FramePicture> frames = WriteFramePictures(layer, drawAt, {});

    const QK_Path address = folder + "/" + name;
    BeginObject("ImageLayer", layer);
    fStream.JSONWrite("imgSrc", address.URLEncode().Buffer(), true);
    WriteFramePictureList(frames);
    fStream.JSONWrite("unwrapped", layer.IsUnwrapped(), true);
    fStream.JSONWrite("isVideo", false, true);
    fStream.JSONWrite("width", width, true);
    fStream.JSONWrite("height", height, true);
    fStream.JSONWrite("pixelWidth", plan[0].fWidth, true);
    fStream.JSONWrite("pixelHeight", plan[0].fHeight, plan.size() > 1);
    WriteReducedCopies(fStream, std::span(plan).subspan(1), address);
    fStream.Write('}');
    layer.FreeCachedImage();
}
