/*
 * Checks how a style is written to text and read back, and how an effect is handed its drawing
 * area. Saved and Loads run a style through a memory stream at a chosen file version, so a test
 * can compare texts or load one into another style. Decorate sets values that differ from the
 * defaults, which makes a lost field visible. ProbeEffect takes the place of a real effect where
 * only its number, its text or the arguments it receives matter.
 */
#include <gmock/gmock.h>

#include "base/io/qk_mem_stream.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;

class ProbeEffect : public M_ShapeStyle {
public:
    // One past the last known number, so it can be saved, but the loader cannot create it.
    int StyleID() const override { return kShapeStyleCount; }
    using M_ShapeStyle::Save;
    void Save(QK_IoStream* stream, const char*) override { stream->WriteString("probe"); }
    int Duration() const override { return 40; }
    void Process(const QK_image*, QK_Rect rect, const QK_image* scratch, VexoDoc*, float) override {
        fRect = rect;
        // Keeps a view and not the pixels, so it is usable only while the scratch image lives.
        fScratch = *scratch;
    }

    QK_Rect fRect;
    QK_image fScratch;
};

// Up to version 46 the text holds no fUUID, so two styles with equal settings give equal text.
std::string Saved(M_Style& style, int version = 46, bool skipFill = false) {
    QK_MemStream stream;
    stream.OpenWrite();
    stream.SetVersion(version);
    style.Save(&stream, skipFill, false, nullptr);
    return std::string(stream.Text());
}

bool Loads(M_Style& style, std::string_view text, int version = 46, bool skipFill = false) {
    QK_MemStream stream;
    stream.OpenRead(text);
    stream.SetVersion(version);
    return style.Load(&stream, skipFill, false, nullptr);
}

void Decorate(M_Style& style) {
    style.fName = "Ink";
    style.fFillCol.SetValue(12, rgb_color{255, 0, 0, 255});
    style.fLineWidth = 0.5f;
    style.fBrushName = "Brush501.png";
    style.fBrushAlign = true;
    style.fBrushJitter = 1.5f;
    style.fBrushTint = false;
    style.fBrushRandomOrder = false;
}

TEST(Style, StartsWithOneKeyAtItsFrame) {
    M_Style style(7);
    EXPECT_EQ(style.fFillCol.CountKeys(), 1);
    EXPECT_EQ(style.fLineCol.GetKeyWhen(0), 7);
    EXPECT_EQ(style.fFillCol.value, VexoGlobals::FillCol);
    EXPECT_NE(style.fUUID, M_Style(7).fUUID);
}

TEST(Style, IsCopiedThroughItsText) {
    M_Style style;
    Decorate(style);
    const std::string text = Saved(style);
    EXPECT_TRUE(text.starts_with("\"Ink\"\n\ttrue\n"));
    EXPECT_THAT(text, HasSubstr("\ttrue 0.5\n\ttrue\n"));
    EXPECT_THAT(text, EndsWith("\t1\n\t\"Brush501.png\"\n\ttrue\n\t1.5\n\t0.25\n\ttrue\n\tfalse\n\t-1\n\t-1\n\t-1\n"));

    M_Style copy(style, nullptr);
    EXPECT_EQ(Saved(copy), text);
    EXPECT_EQ(copy.fUUID, "Ink");
    // This flag is not in the text, and the copy is made through the text, so the false set by
    // Decorate is lost.
    EXPECT_TRUE(copy.fBrushRandomOrder);
    EXPECT_EQ(copy.Duration(), 12);

    // Each shorter beginning of the text must be refused, up to the one that lacks just the final
    // -1.
    for (size_t length = 1; length < text.size() - 2; ++length)
        EXPECT_FALSE(Loads(copy, text.substr(0, length))) << length;
}

TEST(Style, PassesThroughTheVersionGates) {
    const struct {
        int version;
        int caps;
        bool tint;
        const char* brushInFile;
    } cases[] = {{16, 0, true, "Brush001"},  {25, 0, false, "Brush001"}, {26, 1, false, "Brush001"},
                 {37, 5, false, "Brush001"}, {38, 5, false, "Brush501"}, {47, 5, false, "Brush501"}};
    // Decorate sets the tint to false, so true after loading means that the version does not hold
    // it. Caps of 5 are absent before 26 and come back as 1 at 26. Up to 37 the brush is written
    // under an older name, which loading turns back.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.version);
        M_Style style;
        Decorate(style);
        style.fLineCaps = 5;
        const std::string text = Saved(style, test.version);
        EXPECT_THAT(text, HasSubstr(test.brushInFile));

        M_Style loaded;
        ASSERT_TRUE(Loads(loaded, text, test.version));
        EXPECT_EQ(loaded.fLineCaps, test.caps);
        EXPECT_EQ(loaded.fBrushTint, test.tint);
        EXPECT_EQ(loaded.fBrushName, "Brush501.png");
        EXPECT_EQ(loaded.fUUID, test.version > 46 ? style.fUUID : style.fName);
    }
}

TEST(Style, KeepsTheEffectsOfASkippedPartAndRefusesUnknownOnes) {
    M_Style style;
    Decorate(style);
    for (int i = 0; i < 3; ++i)
        style.AddFillEffect(std::make_unique<ProbeEffect>());
    // Only two of the three added effects are saved, as there are two places for the fill; the -1
    // stands for the empty line effect.
    EXPECT_THAT(Saved(style), EndsWith("\t14\n\t\tprobe\n\t14\n\t\tprobe\n\t-1\n"));
    EXPECT_EQ(style.Duration(), 40);

    M_Style plain;
    EXPECT_FALSE(Loads(plain, Saved(style)));
    M_Style lineOnly;
    style.fLineEffect = std::make_unique<ProbeEffect>();
    // Saving and loading must skip the same part. The fill keeps its effects and both keys, while
    // the line effect is replaced by the none in the text.
    ASSERT_TRUE(Loads(style, Saved(lineOnly, 46, true), 46, true));
    EXPECT_TRUE(style.fFillEffect && style.fFillEffect2 && !style.fLineEffect);
    EXPECT_EQ(style.fFillCol.CountKeys(), 2);
    EXPECT_EQ(style.fBrushName, "");
}

TEST(ShapeEffect, GetsAScratchWindowOfTheShapesSize) {
    const QK_BaseImage layer(50, 40);
    const QK_BaseImage scratch(50, 40);
    const QK_Rect rect(10, 20, 19, 24);
    const QK_image window = layer.View(rect);
    ProbeEffect effect;
    effect.Process2(nullptr, &window, rect, {}, scratch, nullptr, nullptr, 1, nullptr, true);
    // The rectangle is moved to the origin: columns 10 to 19 become 0 to 9 and rows 20 to 24
    // become 0 to 4. The scratch view starts at the scratch image's first pixel.
    EXPECT_EQ(effect.fRect, QK_Rect(0, 0, 9, 4));
    EXPECT_EQ(effect.fScratch.Bounds(), effect.fRect);
    EXPECT_EQ(effect.fScratch.bits, scratch.Bits());
}

}  // namespace
