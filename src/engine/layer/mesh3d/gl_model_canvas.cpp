#include "engine/layer/mesh3d/gl_model_canvas.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "engine/mesh3d/m_material3d.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/raster/qk_raster3d.h"

namespace {

bool IsTextured(int type) {
    return type >= kPolyTextureShaded;
}

bool IsThreeTone(int type) {
    return type == kPolyFlatThreeTone || type == kPolyTextureThreeTone;
}

/// The light of a three-tone face changes where its intensity reaches each of these levels, to the tone after it.
constexpr float kToneLevels[] = {0.5f, 0.75f};
constexpr float kTones[] = {0.5f, 0.75f, 1};

float Brightness(int type, float intensity) {
    if (type == kPolyFlatShaded || type == kPolyTextureShaded)
        return intensity;
    if (!IsThreeTone(type))
        return 1;
    return intensity < kToneLevels[0] ? kTones[0] : intensity < kToneLevels[1] ? kTones[1] : kTones[2];
}

/// The part of a convex polygon on one side of an intensity: at or above it, or with `below`, under it. Its new
/// corners lie where the sides cross the level, with every value taken along the side, as the screen carries them.
/// False when the part has more corners than a polygon holds: the intensities of a face of four corners or more need
/// not be even, and may go up and down around it, crossing the level more than twice.
bool CutAtIntensity(const QK_poly& poly, float level, bool below, QK_poly* part) {
    part->type = poly.type;
    part->count = 0;
    const auto inside = [&](const QK_polyVertex& vertex) { return (vertex.intensity < level) == below; };
    for (int corner = 0; corner < poly.count; ++corner) {
        const QK_polyVertex& from = poly.vertices[corner];
        const QK_polyVertex& to = poly.vertices[(corner + 1) % poly.count];
        if (inside(from)) {
            if (part->count == QK_poly::kMaxVertices)
                return false;
            part->vertices[part->count++] = from;
        }
        if (inside(from) != inside(to)) {
            if (part->count == QK_poly::kMaxVertices)
                return false;
            const float along = (level - from.intensity) / (to.intensity - from.intensity);
            QK_polyVertex& crossing = part->vertices[part->count++];
            for (int value = 0; value < kPolyValueCount; ++value)
                crossing[value] = from[value] + (to[value] - from[value]) * along;
        }
    }
    return true;
}

/// Cuts a convex polygon into the parts lit in each of the tones, darkest first. False when a part has more corners
/// than a polygon holds.
bool CutIntoTones(const QK_poly& poly, std::array<QK_poly, std::size(kTones)>* tones) {
    tones->back() = poly;
    for (size_t tone = 0; tone < std::size(kToneLevels); ++tone) {
        const QK_poly rest = tones->back();
        if (!CutAtIntensity(rest, kToneLevels[tone], true, &(*tones)[tone]) ||
            !CutAtIntensity(rest, kToneLevels[tone], false, &tones->back()))
            return false;
    }
    return true;
}

}  // namespace

GLModelCanvas::GLModelCanvas(QK_Raster3D& raster, int width, int height)
    : ModelCanvas(raster), fHalfWidth(float(width) / 2), fHalfHeight(float(height) / 2) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
    glEnable(GL_DEPTH_TEST);
    // Faces step back, so that the lines on them show.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
}

GLModelCanvas::~GLModelCanvas() {
    glPopAttrib();
}

void GLModelCanvas::ClearDepths() {
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GLModelCanvas::SetBackfaceRemoval(bool remove, bool clockwise) {
    fRemoveBackfaces = remove;
    fClockwise = clockwise;
}

void GLModelCanvas::SetImages(M_Material3D* material) {
    // OpenGL has no opacity map, so the texels that it leaves out come transparent, and write no depth.
    const QK_image* image = material ? material->TextureCutByOpacityMap() : nullptr;
    fHasTexture = image && material->texture.Load(image, true, material->textureIsMovie);
    const bool cut = fHasTexture && material->opacityImage.IsValid();
    if (cut && !fAlphaTested) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0);
    } else if (!cut && fAlphaTested) {
        glDisable(GL_ALPHA_TEST);
    }
    fAlphaTested = cut;
    if (!fHasTexture)
        return;
    QK_TextureCache::Instance()->BindTexture(material->texture.Get());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void GLModelCanvas::Draw(QK_poly& poly) {
    // Cut as the software renderer cuts, so that a face or line reaching behind the eye shows what of it lies in
    // front, as it does in the export, rather than going whole.
    if (poly.count > QK_poly::kMaxVertices)
        return;
    const int fewest = poly.count == 2 ? 2 : 3;
    fRaster.ClipHomogeneous(&poly);
    if (poly.count < fewest)
        return;
    for (QK_polyVertex& vertex : poly) {
        if (!(vertex.w > 0))
            return;
        vertex.x /= vertex.w;
        vertex.y /= vertex.w;
        vertex.z /= vertex.w;
    }
    if (IsRemoved(poly))
        return;

    if (fHasTexture && IsTextured(poly.type))
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    if (poly.count == 2)
        glLineWidth(float(std::max(fRaster.LineWidth(), 1)));
    if (poly.count > 2 && IsThreeTone(poly.type))
        DrawInTones(poly);
    else
        Send(poly, std::nullopt);
}

void GLModelCanvas::DrawInTones(const QK_poly& divided) const {
    const auto [lowest, highest] = std::ranges::minmax(divided, {}, &QK_polyVertex::intensity);
    if (Brightness(divided.type, lowest.intensity) == Brightness(divided.type, highest.intensity)) {
        Send(divided, std::nullopt);
        return;
    }
    // The software renderer tones each pixel, where OpenGL would blend the tones of the corners across the face.
    std::array<QK_poly, std::size(kTones)> tones;
    if (!CutIntoTones(divided, &tones)) {
        // A face whose tones come in more pieces than a polygon holds, as one of seven or eight corners may, goes as
        // triangles from its first corner, whose intensities are even and which always have room.
        for (int corner = 1; corner + 1 < divided.count; ++corner) {
            QK_poly triangle;
            triangle.type = divided.type;
            triangle.count = 3;
            triangle.vertices[0] = divided.vertices[0];
            triangle.vertices[1] = divided.vertices[corner];
            triangle.vertices[2] = divided.vertices[corner + 1];
            DrawInTones(triangle);
        }
        return;
    }
    for (size_t tone = 0; tone < std::size(kTones); ++tone)
        Send(tones[tone], kTones[tone]);
}

void GLModelCanvas::Send(const QK_poly& divided, std::optional<float> brightness) const {
    if (divided.count < 2)
        return;
    glBegin(divided.count == 2 ? GL_LINES : GL_POLYGON);
    for (const QK_polyVertex& vertex : divided)
        SendVertex(vertex, divided.type, brightness.value_or(Brightness(divided.type, vertex.intensity)));
    glEnd();
}

bool GLModelCanvas::IsRemoved(const QK_poly& divided) const {
    if (!fRemoveBackfaces || divided.count < 3)
        return false;
    const QK_polyVertex* v = divided.vertices;
    const float winding = (v[0].x - v[1].x) * (v[2].y - v[1].y) - (v[0].y - v[1].y) * (v[2].x - v[1].x);
    return fClockwise ? winding <= 0 : winding >= 0;
}

void GLModelCanvas::SendVertex(const QK_polyVertex& divided, int type, float brightness) const {
    const rgb_color color = IsTextured(type) ? rgb_color{255, 255, 255, 255} : fRaster.GetColor();
    const float scale = brightness / 255;
    glColor3f(color.r * scale, color.g * scale, color.b * scale);
    glTexCoord2f(divided.u, divided.v);
    glVertex3f(fHalfWidth + divided.x * fHalfHeight, fHalfHeight - divided.y * fHalfHeight, divided.z);
}
