#pragma once

// The drawing benchmarks' scene: 500 translucent outlined shapes moving over a 1920 x 1080 frame, with the curves
// that the baselines draw for the same outlines.

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bare_agg.h"
#include "engine/document/vexo_doc.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/gfx/support/test_images.h"

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 48;
constexpr float kPixelsPerUnit = kHeight / 2.0f;
constexpr rgb_color kWhite{255, 255, 255, 255};

/// 20 moving layers of 25 shapes, each about 140 pixels across, with a translucent fill and a 3-pixel outline.
struct MovingShapes {
    MovingShapes() {
        fDoc.SetShape(kWidth, kHeight);
        std::mt19937 random(1);
        const auto between = [&](float low, float high) { return std::uniform_real_distribution(low, high)(random); };
        for (std::vector<Blob>& blobs : fBlobs) {
            VexoLayer& layer = *NewLayer(fDoc, LT_VECTOR, "Shapes");
            layer.fTranslation.SetValue(kFrames, {between(-0.2f, 0.2f), between(-0.2f, 0.2f), 0});
            while (blobs.size() < 25)
                blobs.push_back(
                    AddShape(*layer.VectorMesh(), MakeBlob({between(0, kWidth), between(0, kHeight)}, 70, random)));
        }
    }

    /// Adds a shape through the blob's corners, and returns the curves that the mesh draws through them (its own
    /// handles, not the blob's), in pixels, for the baselines to draw the same outline.
    static Blob AddShape(M_Mesh& mesh, const Blob& blob) {
        std::vector<QK_Vector2> corners;
        for (const BezierCurve& curve : blob)
            corners.push_back(QK_Vector2(curve[0].x - kWidth / 2, kHeight / 2 - curve[0].y) / kPixelsPerUnit);
        const M_Curve& curve = AddCurveThrough(mesh, corners, true);
        M_Shape& shape = AddShapeOver(mesh, curve);
        shape.fHasOutline = true;
        shape.fMyStyle.fFillCol.SetValue(0, rgb_color{200, 90, 40, 150});
        shape.fMyStyle.fLineWidth = kOutlineWidth / kHeight;
        Blob drawn;
        for (int segment = 0; segment < kCorners; ++segment) {
            const BezierControls controls = curve.ControlPoints(segment, true);
            for (size_t point = 0; point < controls.size(); ++point)
                drawn[size_t(segment)][point] = {controls[point].x * kPixelsPerUnit + kWidth / 2,
                                                 kHeight / 2 - controls[point].y * kPixelsPerUnit};
        }
        return drawn;
    }

    void DrawWithBareAgg() {
        QK_BaseImage image(kWidth, kHeight);
        BareAgg bare(*image.Image());
        for (int frame = 1; frame <= kFrames; ++frame) {
            image.Clear(kWhite);
            for (int index = 0; index < fDoc.CountLayers(); ++index) {
                const QK_Vector3 place = fDoc.Layer(index)->fTranslation.GetValue(frame) * kPixelsPerUnit;
                for (const Blob& blob : fBlobs[index])
                    bare.Draw(Shifted(blob, {place.x, -place.y}));
            }
        }
        DumpImage(image, "bare agg last frame");
    }

    /// For the Node script of the Skia baseline (skia_shapes.js says how the file is laid out).
    void WriteShapes(const std::string& path) const {
        std::vector<float> values{float(kWidth), float(kHeight), float(kFrames), 0};
        int shapes = 0;
        for (int frame = 1; frame <= kFrames; ++frame) {
            for (int index = 0; index < fDoc.CountLayers(); ++index) {
                const QK_Vector3 place = fDoc.Layer(index)->fTranslation.GetValue(frame) * kPixelsPerUnit;
                for (const Blob& blob : fBlobs[index]) {
                    const Blob shifted = Shifted(blob, {place.x, -place.y});
                    values.insert(values.end(), {shifted[0][0].x, shifted[0][0].y});
                    for (const BezierCurve& curve : shifted) {
                        for (int point = 1; point < 4; ++point)
                            values.insert(values.end(), {curve[point].x, curve[point].y});
                    }
                    shapes += frame == 1;
                }
            }
        }
        values[3] = float(shapes);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    }

    static Blob Shifted(Blob blob, QK_Vector2 by) {
        for (BezierCurve& curve : blob) {
            for (QK_Vector2& point : curve)
                point += by;
        }
        return blob;
    }

    VexoDoc fDoc;
    std::vector<Blob> fBlobs[20];
};
