#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/io/qk_path.h"
#include "base/math/qk_vector2.h"

class AnimBool;
class AnimChannel;
class GroupLayer;
class ImageLayer;
class QK_BaseImage;
class QK_IoStream;
class QK_Message;
class TextLayer;
class VexoDoc;
class VexoLayer;

/// Writes layers as the web player's JSON objects, and their pictures as files. A picture that cannot be written sets
/// the stream's error.
class LayerWriter {
public:
    LayerWriter(QK_IoStream& stream, QK_Message& options) : fStream(stream), fOptions(options) {}

    /// The member "layers" with those that the player can show, and the end of the enclosing object.
    void WriteLayers(std::span<const std::unique_ptr<VexoLayer>> layers);
    void WriteChannel(const char* key, const AnimChannel& channel);

private:
    void WriteLayer(VexoLayer& layer);
    void BeginObject(const char* type, VexoLayer& layer);
    void ExportGenerics(VexoLayer& layer);
    void WriteChangedChannels(VexoLayer& layer);
    void WriteGroup(GroupLayer& group);
    void WriteSkeleton(VexoLayer& layer);

    // Vector art and text (layer_writer_art.cpp)
    void WritePanelOutline(VexoLayer& layer);
    void WriteVectorPicture(VexoLayer& layer);
    void WriteText(TextLayer& layer);
    struct FramePicture;
    /// `moreMembers` writes members of the layer's own, each followed by a separator.
    void WriteCachedPicture(VexoLayer& layer, const QK_String& fileName, std::span<const FramePicture> frames,
                            const std::function<void()>& moreMembers = {});

    // Pictures of effects that change (layer_writer_frames.cpp)
    /// Draws the layer's picture at a frame of the document into its cached image, and gives the offset of its centre,
    /// or none when it could not.
    using PictureAt = std::function<std::optional<QK_Vector2>(int frame)>;
    /// The picture from which on, at a frame of the layer, the player shows it, and where its centre lies from that
    /// of the layer's main picture.
    struct FramePicture {
        int fFrame;
        QK_Path fAddress;
        float fWidth, fHeight;
        QK_Vector2 fOffset;
    };
    /// For a layer whose effects are keyed to change: its picture at each frame from the first of their keys to the
    /// last where it looks otherwise than at the frame before, written as files. None is written, and the layer is
    /// named among those shown without some of their effects, when they would be too many or cannot be written.
    std::vector<FramePicture> WriteFramePictures(VexoLayer& layer, const PictureAt& draw, QK_Vector2 center);
    void WriteFramePictureList(std::span<const FramePicture> pictures);

    // Pictures (layer_writer_images.cpp)
    void WriteImage(ImageLayer& layer);
    int NextNumber(const char* counter);
    /// A free path in a sub-folder of the export, which is made when missing, with free paths for the copies of
    /// the picture that end its name with `copySuffixes`.
    QK_Path NewFile(const char* folder, const QK_String& name, std::span<const char* const> copySuffixes = {}) const;

    QK_IoStream& fStream;
    QK_Message& fOptions;
};

/// Whether the channel is on at one of its keys.
bool IsOnAtSomeKey(const AnimBool& channel);
/// Whether an effect that the layer's picture holds is keyed to change: a picture shows it as it is at one frame.
bool HasChangingEffectsOnItsPicture(const VexoLayer& layer);

/// The frame of the document at which the page's picture of a layer is taken: the first at which its page shows,
/// wherever the document stands as it is exported.
int PictureFrame(const VexoLayer& layer);

/// Stands the layer's document at a frame for as long as it lives, and then back at the frame it stood at: a picture
/// taken at a frame shows the layer's bones, and all else that it holds, as they are there.
class [[nodiscard]] DocumentAtFrame {
public:
    DocumentAtFrame(VexoLayer& layer, int frame);
    ~DocumentAtFrame();
    DocumentAtFrame(const DocumentAtFrame&) = delete;
    DocumentAtFrame& operator=(const DocumentAtFrame&) = delete;

private:
    VexoDoc* fDoc;
    int fStoodAt;
};

/// As JPEG or PNG, by the path's extension. A failure sets the stream's error.
void SaveExportedPicture(const QK_BaseImage& picture, const QK_Path& path, QK_IoStream& stream);
/// Equal for pictures of the same size and pixels, and most likely unequal for others.
size_t PixelHash(const QK_BaseImage& picture);
/// "a/b.png" with "_small" gives "a/b_small.png".
QK_Path PictureVariant(const QK_Path& path, const char* suffix);
