#pragma once

#include <memory>
#include <span>

#include "base/io/qk_path.h"

class AnimChannel;
class GroupLayer;
class ImageLayer;
class QK_BaseImage;
class QK_IoStream;
class QK_Message;
class TextLayer;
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
    void WriteCachedPicture(VexoLayer& layer, const QK_String& fileName);

    // Pictures (layer_writer_images.cpp)
    void WriteImage(ImageLayer& layer);
    int NextNumber(const char* counter);
    /// A free path in a sub-folder of the export, which is made when missing, with free paths for the copies of
    /// the picture that end its name with `copySuffixes`.
    QK_Path NewFile(const char* folder, const QK_String& name, std::span<const char* const> copySuffixes = {}) const;

    QK_IoStream& fStream;
    QK_Message& fOptions;
};

/// As JPEG or PNG, by the path's extension. A failure sets the stream's error.
void SaveExportedPicture(const QK_BaseImage& picture, const QK_Path& path, QK_IoStream& stream);
/// "a/b.png" with "_small" gives "a/b_small.png".
QK_Path PictureVariant(const QK_Path& path, const char* suffix);
