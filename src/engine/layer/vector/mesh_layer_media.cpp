/*
 * Answers for the media files that a vector layer depends on: those of the base class, its two
 * textures, and those of the effects in its shapes' own styles. Most methods let the base class go
 * first and then add what the effects from OwnEffects report. VisitMedia is where the textures
 * join in. A texture's picture is loaded only when Image is first asked for it.
 */
#include <algorithm>
#include <utility>

#include "base/text/qk_string_list.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/shape_look.h"
#include "engine/style/m_brush.h"
#include "gfx/image/pixel_loops.h"
#include "media/image/qk_image_io.h"

namespace {

/// The effects of the shapes' own styles. Those of inherited styles are the document's concern.
std::vector<M_ShapeStyle*> OwnEffects(const M_Mesh& mesh) {
    // The pointers still belong to the styles, so the list is good only as long as the shapes and
    // their effects stay as they are.
    std::vector<M_ShapeStyle*> effects;
    for (const auto& shape : mesh.Shapes()) {
        for (M_ShapeStyle* effect : shape->fMyStyle.Effects()) {
            if (effect)
                effects.push_back(effect);
        }
    }
    return effects;
}

}  // namespace

const QK_image* MeshLayer::Texture::Image() {
    if (!fTried && !fPath.IsEmpty()) {
        // Set before loading, so that a file which fails is not opened again at every call; the
        // result is then null until the texture is replaced. Only the red channel is kept, as
        // 8-bit values.
        fTried = true;
        QK_BaseImage picture;
        if (QK_ImageIo::LoadImage(fPath, &picture, 0, true) == kResultOk &&
            fRed.Initialize(picture.Width(), picture.Height(), 8) == kResultOk)
            ForEachPixelPair<Pixel32, uint8_t>(Overlap(picture, fRed), [](Pixel32 from, uint8_t& to) { to = from.r; });
    }
    return fRed.IsValid() ? fRed.Image() : nullptr;
}

const char* MeshLayer::FillTexture(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fFillTexture.fPath, access);
}

const char* MeshLayer::LineTexture(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fLineTexture.fPath, access);
}

void MeshLayer::SetTexture(Texture& texture, const char* path) {
    Texture fresh;
    fresh.fPath = QK_Path(path);
    // A whole new Texture goes in, so the old picture and its fTried go with the old path. The
    // document is told after the exchange, when the layer already holds the new path. Setting the
    // same path again makes the picture load afresh, but is not reported.
    const Texture old = std::exchange(texture, std::move(fresh));
    if (fDoc && old.fPath != texture.fPath)
        fDoc->MediaPathChanged(old.fPath, texture.fPath);
}

void MeshLayer::VisitMedia(const MediaVisitor& visit) {
    VexoLayer::VisitMedia(visit);
    for (Texture* texture : {&fFillTexture, &fLineTexture}) {
        if (!texture->fPath.IsEmpty())
            visit({texture->fPath, MediaReference::kImage, "/Layers/MeshLayer/Images=Images"});
    }
}

void MeshLayer::GetAllMediaUsed(QK_StringList* paths) {
    VexoLayer::GetAllMediaUsed(paths);
    for (M_ShapeStyle* effect : OwnEffects(fMesh))
        effect->GetAllMediaUsed(paths);
    if (HasTextures())
        paths->Sort();
}

bool MeshLayer::GatherMediaFiles(const char* folder, const char* skipFolder) {
    bool gathered = VexoLayer::GatherMediaFiles(folder, skipFolder);
    for (M_ShapeStyle* effect : OwnEffects(fMesh))
        gathered &= effect->GatherMediaFiles(fDoc, folder, skipFolder);
    return gathered;
}

void MeshLayer::GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) {
    if (!descriptors)
        return;
    std::vector<QK_Message> ofEffects;
    for (M_ShapeStyle* effect : OwnEffects(fMesh))
        effect->GatherMediaFileDescriptors(fDoc, &ofEffects);

    // They go before the textures and the node that ends the layer's branch.
    VexoLayer::GatherMediaFileDescriptors(descriptors);
    const int textures = int(!fFillTexture.fPath.IsEmpty()) + int(!fLineTexture.fPath.IsEmpty());
    // With both textures set, the last three entries are the two textures and the closing node, so
    // the effects go in at end() - 3. This relies on the base class having added at least that
    // many.
    descriptors->insert(descriptors->end() - (textures + 1), ofEffects.begin(), ofEffects.end());
}

// A texture that is gone only leaves the shapes plain, so these two do not count it.

bool MeshLayer::IsMissingMedia() {
    QK_StringList names;
    BuildMissingMediaList(&names);
    return names.Count() > 0 || std::ranges::any_of(OwnEffects(fMesh), &M_ShapeStyle::IsMissingMedia);
}

void MeshLayer::BuildMissingMediaList(QK_StringList* names) {
    // The qualified call goes past this class's own VisitMedia, which is what leaves the textures
    // out.
    VexoLayer::VisitMedia([names](const MediaReference& file) {
        if (!file.fPath.FileExists())
            names->Add(file.fPath.Name());
    });
}

bool MeshLayer::MediaModifiedAtPath(const QK_Path& path) {
    bool used = VexoLayer::MediaModifiedAtPath(path);
    for (M_ShapeStyle* effect : OwnEffects(fMesh))
        used |= effect->MediaModifiedAtPath(path);
    return used;
}

bool MeshLayer::ReferencesMediaOutsideDir(const char* folder) {
    const auto isOutside = [folder](M_ShapeStyle* effect) { return effect->ReferencesMediaOutsideDir(folder); };
    return VexoLayer::ReferencesMediaOutsideDir(folder) || std::ranges::any_of(OwnEffects(fMesh), isOutside);
}

void MeshLayer::GetBrushesUsed(QK_StringList* names) {
    for (const auto& shape : fMesh.Shapes()) {
        // Unlike OwnEffects, this takes in the inherited styles too, either of which may be null.
        for (M_Style* style : {&shape->fMyStyle, shape->fInheritedStyle, shape->fInheritedStyle2}) {
            if (!style)
                continue;
            // Has to come before fBrush is read, so that the name fits the style's present brush.
            style->UpdateBrush(false);
            if (style->fBrush)
                names->AddIfUnique(style->fBrush->fName);
        }
    }
}
