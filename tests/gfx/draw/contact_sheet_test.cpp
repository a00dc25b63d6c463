// Draws one tile for each ability of the library. Set PANELVIA_DUMP_IMAGES to look at the sheet.

#include <gtest/gtest.h>

#include "gfx/font/qk_font.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster3d.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/polygons.h"
#include "tests/gfx/support/test_images.h"

namespace {

constexpr int kTileSize = 160;
constexpr int kColumns = 7;
constexpr int kCaptionHeight = 20;
constexpr rgb_color kPaper = {240, 236, 225, 255};
constexpr rgb_color kBlue = {30, 80, 170, 255};
constexpr rgb_color kRed = {210, 50, 40, 255};

// The second circle lies wholly inside the first: the centres are 21.2 apart, and 21.2 + 18 is
// less than 50. Both belong to one shape, so the fill has to tell ring from hole.
void DrawHoles(Canvas& g) {
    g.BeginShape();
    g.AddCircle({60, 60}, 50);
    g.AddCircle({45, 45}, 18);
    g.EndShape();
    // Partly transparent, so the ring shows through where the star overlaps it. The star's edges
    // cross each other and go round its middle twice, which is where fill rules differ.
    g.SetColor(kRed.r, kRed.g, kRed.b, 170);
    g.FillPolygon({{100, 45}, {135, 150}, {45, 85}, {155, 85}, {65, 150}});
}

void DrawStrokes(Canvas& g) {
    const QK_Vector2 wave[] = {{20, 22}, {60, -8}, {100, 52}, {140, 18}};
    // Bit 0 of caps asks for a cap at the start and bit 1 for one at the end, so the four rounds
    // give none, start, end and both.
    for (int caps = 0; caps < 4; ++caps) {
        g.SetSpecialBezierOptions({.startCap = (caps & 1) != 0, .endCap = (caps & 2) != 0});
        g.DrawBezierThick(wave, 20, 8);
        g.Translate(0, 30);
    }
    // The shifts have added up to 120, so the curve's first point now lies at y 142. The caps of
    // the last round, at both ends, still hold.
    g.SetColor(kRed);
    g.DrawBezierThick(wave, 12, 12, 0.2f, 0.7f);
}

void DrawLines(Canvas& g) {
    // Rays 15 degrees apart, reaching from 20 to 60 pixels off the centre. The first 18 are thin;
    // the last six, from 270 degrees on, are thick.
    for (int i = 0; i < 24; ++i) {
        QK_Vector2 ray(1, 0);
        ray.Rotate(static_cast<float>(i) * kTwoPiF / 24);
        g.SetPenWidth(i < 18 ? 1 : 4);
        g.DrawLine(80 + ray.x * 20, 80 + ray.y * 20, 80 + ray.x * 60, 80 + ray.y * 60);
    }
    g.SetPenWidth(1);
    g.FrameCircle({80, 80}, 14);
    g.FrameRoundedRect({6, 6, 153, 153}, 16);
}

void DrawNoise(Canvas& g) {
    g.SetBezierTolerance(2);
    g.EnableBezierNoise(12, 12, 1);
    for (const BezierCurve& arc : CircleArcs({80, 80}, 55))
        g.DrawBezierThick(arc.data(), 5, 5);
}

void DrawMasks(Canvas& g) {
    // The mask becomes a crescent. The centres of the two circles are 33.5 apart and 33.5 + 40 is
    // more than 60, so the second one cuts through the rim of the first instead of punching a hole
    // in it.
    g.PushMask(false);
    g.SetDrawMode(kDrawAddToMask);
    g.FillCircle({70, 70}, 60);
    g.SetDrawMode(kDrawClearFromMask);
    g.FillCircle({100, 55}, 40);
    g.SetDrawMode(kDrawMasked);
    // Bands of eight rows with gaps of four run across the whole tile; it is the mask that gives
    // them the crescent's outline.
    for (int y = 0; y < kTileSize; y += 12)
        g.FillRect({0, y, kTileSize, y + 7});
    g.PopMask();
    g.SetColor(kRed);
    g.SetDrawMode(kDrawSelected);
    g.FillOval({90, 100, 150, 150});
}

void DrawWidgets(Canvas& g) {
    g.RoundedGradientFill({10, 10, 149, 44}, 10, true, kPaper, kBlue);
    g.FrameRoundedRect({10, 10, 149, 44}, 10);
    g.DrawMarker(20, 70);
    g.DrawFatMarker(50, 70, 5);
    g.FrameFatMarker(80, 70, 7);
    g.DrawDiamondMarker(110, 70, 8);
    g.FrameOval({10, 95, 70, 145});
    g.SetColor(kRed);
    // The point is the centre of the oval framed above, whose outline has to be there already to
    // hold the fill in.
    g.FloodFill(40, 120);
    g.SelectionRect({50, 110, 110, 150}, true);
    g.DarkenRect({120, 100, 150, 150});
}

void DrawText(Canvas& g) {
    const auto font = QK_Font::GetNativeFont("DejaVu Sans", 15, QK_Font::kPlain, false);
    // A missing font leaves only this function, not the test. The tile then stays blank, and Add
    // reports it a second time.
    ASSERT_TRUE(font);
    g.SetFont(font.get());
    g.DrawString("Größe, déjà vu, Ελληνικά и русский: wrapped", {8, 8, 151, 100}, kTextWrap, kTextTop);
    g.SetColor(255, 255, 255);
    g.DrawStringWithDropShadow(3, 255, "Señal → ½", {0, 110, 159, 150}, kTextCenter, kTextCenter);
}

QK_BaseImage Checker() {
    QK_BaseImage image = SolidImage(64, 64, kRed);
    QK_Graphics g(image);
    // The scale applies to what g draws, not to QK_ImageOps, which works on the image's own
    // pixels. The circle at the end therefore lands at (8, 8) with radius 6, inside the first
    // cell, and marks one corner so that a turned or mirrored texture can be recognised.
    g.Scale(2, 2);
    g.SetColor(250, 220, 90);
    for (int cell = 0; cell < 16; ++cell) {
        // Has the parity of row plus column. Cell 4 is row 1, column 0: 4 + 1 is odd, so it turns
        // blue; cell 5 beside it gives 6 and stays red.
        if ((cell + cell / 4) % 2)
            QK_ImageOps::FillRect(image, {cell % 4 * 16, cell / 4 * 16, cell % 4 * 16 + 15, cell / 4 * 16 + 15}, kBlue);
    }
    g.FillCircle({4, 4}, 3);
    return image;
}

void DrawPolygons(Canvas& g) {
    const QK_BaseImage texture = Checker();
    g.SetTexture(texture);
    for (const PolyType type : {kPolyGouraud, kPolyTexture, kPolyTextureFiltered}) {
        QK_poly poly = SquarePoly(type, 34);
        poly.vertices[0].r = poly.vertices[1].g = poly.vertices[2].b = 0;
        // Without the reset each square would be placed relative to the one before. The Gouraud
        // square goes to the top, the two textured ones side by side below it.
        g.SetIdentityMatrix();
        g.Translate(type == kPolyGouraud ? 80 : type == kPolyTexture ? 42 : 118, type == kPolyGouraud ? 46 : 114);
        g.Rotate(0.2f);
        g.Scale(1, -1);
        g.DrawPoly(&poly, false);
    }
}

// Both squares share a centre 3.2 away from the viewer, but one is turned about the y axis and the
// other about the x axis, so they cut through each other. Neither drawing order alone gives the
// right picture; it takes a comparison of depth at each pixel.
void DrawCrossingFaces(Canvas& g) {
    const QK_BaseImage texture = Checker();
    QK_Raster3D raster;
    raster.SetDest(g);
    raster.SetTexture(texture);
    raster.SetColor(40, 170, 90);
    for (const PolyType type : {kPolyPerspectiveFiltered, kPolyFlatShaded}) {
        QK_Matrix view;
        view.Perspective(1, 1, 10, 1);
        view.Translate(0, 0, -3.2f);
        view.Rotate(type == kPolyFlatShaded ? X_AXIS : Y_AXIS, type == kPolyFlatShaded ? -1.1f : 0.9f);
        QK_poly face = SquarePoly(type, 1);
        face.vertices[0].intensity = 0.3f;
        // The raster is given no matrix, so the corners are projected here. The w of each is kept
        // beside x, y and z for the raster to use.
        for (QK_polyVertex& vertex : face) {
            float p[] = {vertex.x, vertex.y, 0, 1};
            view.TransformHomo(p);
            std::tie(vertex.x, vertex.y, vertex.z, vertex.w) = std::tie(p[0], p[1], p[2], p[3]);
        }
        raster.DrawPoly(&face);
    }
}

/// Lays tiles out under their captions.
class ContactSheet {
public:
    ContactSheet() {
        fSheet.Clear(60, 60, 60);
        fSheet.SetFont(fFont.get());
    }
    // The expectations in Add do not end the test when they fail, so the sheet is still complete
    // when it is dumped.
    ~ContactSheet() { DumpImage(fSheet, "contact_sheet"); }

    /// Every tile must differ from the blank paper and from the tile before it.
    void Add(const std::string& caption, const std::function<void(Canvas&)>& draw) {
        // A new canvas for each tile, so that masks, transforms and options a drawing leaves set
        // cannot reach the next one.
        Canvas tile(kTileSize, kTileSize);
        tile.Clear(kPaper);
        tile.SetColor(kBlue);
        draw(tile);
        EXPECT_GT(MaxDifference(tile, SolidImage(kTileSize, kTileSize, kPaper)), 0) << caption;
        EXPECT_GT(MaxDifference(tile, fPrevious), 0) << caption;
        // Has to follow the comparison above, or the tile would be compared with itself.
        QK_ImageOps::Blit(tile, fPrevious);

        // The tenth tile, with fCount at 9, goes to column 2 of row 1: its corner is (328, 180).
        const QK_Point corner(fCount % kColumns * kCell.x, fCount / kColumns * kCell.y);
        ++fCount;
        fSheet.DrawString(caption.c_str(), {corner.x, corner.y, corner.x + kTileSize, corner.y + kCaptionHeight},
                          kTextCenter, kTextCenter);
        QK_ImageOps::BlitAlpha(tile, fSheet, corner.x, corner.y + kCaptionHeight, true);
    }

private:
    static constexpr QK_Point kCell{kTileSize + 4, kTileSize + kCaptionHeight};

    // Four rows of seven hold 28 tiles and the test adds 26. A 29th would fall below the picture,
    // so the row count has to grow with the list.
    Canvas fSheet{kColumns * kCell.x, 4 * kCell.y};
    QK_BaseImage fPrevious = SolidImage(kTileSize, kTileSize, kPaper);
    std::unique_ptr<QK_Font> fFont = QK_Font::GetBitmapFontEmbedded(QK_Font::kRegularSmall);
    int fCount = 0;
};

// Variants of one drawing follow each other directly, so the comparison with the tile before fails
// when a setting makes no difference.
void AddVectorTiles(ContactSheet& sheet) {
    const std::pair<std::string, void (*)(Canvas&)> drawings[] = {
        {"holes", DrawHoles}, {"strokes", DrawStrokes}, {"lines", DrawLines}};
    for (const auto& [name, draw] : drawings) {
        sheet.Add(name, draw);
        sheet.Add(name + ", smooth", [draw](Canvas& g) {
            g.SetSmoothing(true);
            draw(g);
        });
        if (draw == DrawLines)
            continue;
        sheet.Add(name + ", exact", [draw](Canvas& g) {
            g.EnableExternalRaster(true);
            draw(g);
        });
    }
}

void AddImageTiles(ContactSheet& sheet) {
    using Ops = QK_ImageOps;
    const std::pair<const char*, decltype(&Ops::BlitMultiply)> blends[] = {
        {"multiply", Ops::BlitMultiply},     {"screen", Ops::BlitScreen},
        {"overlay", Ops::BlitOverlay},       {"add", Ops::BlitAdd},
        {"difference", Ops::BlitDifference}, {"hue", Ops::BlitHue},
        {"saturation", Ops::BlitSaturation}, {"color", Ops::BlitColor},
        {"luminosity", Ops::BlitLuminosity}};
    Canvas disc(120, 120);
    disc.SetColor(70, 160, 120);
    disc.FillCircle({60, 60}, 58);
    for (const auto& [name, blend] : blends) {
        // Add calls the function before it returns, so holding disc by reference is enough.
        sheet.Add(name, [&, blend](Canvas& g) {
            // The gradient ends at row 99 while the disc reaches down to about row 143, so each
            // blend shows both on the gradient and on plain paper.
            g.RoundedGradientFill({0, 0, 159, 99}, 0, false, kRed, kBlue);
            blend(disc, g, 20, 25, false);
        });
    }

    const std::pair<const char*, void (*)(Canvas&)> blurs[] = {
        {"blur", [](Canvas& g) { Ops::Blur(g, 12); }},
        {"quick blur", [](Canvas& g) { Ops::BlurQuick(g, 12); }},
        {"Gaussian blur", [](Canvas& g) { Ops::BlurFloat(g, 5); }}};
    for (const auto& [name, blur] : blurs) {
        sheet.Add(name, [blur](Canvas& g) {
            DrawHoles(g);
            blur(g);
        });
    }
}

}  // namespace

TEST(ContactSheet, EveryTileShowsSomethingOfItsOwn) {
    ContactSheet sheet;
    AddVectorTiles(sheet);
    sheet.Add("noise", DrawNoise);
    sheet.Add("masks, selection", DrawMasks);
    sheet.Add("markers, areas", DrawWidgets);
    sheet.Add("text", DrawText);
    sheet.Add("polygons", DrawPolygons);
    sheet.Add("depth test", DrawCrossingFaces);
    AddImageTiles(sheet);
}
