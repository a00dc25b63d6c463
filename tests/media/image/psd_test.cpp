/*
 * Checks PSD files from both sides. What the writer makes is read back by the reader, the image
 * loader, ImageMagick and Pillow, while files made by ImageMagick or put together byte by byte try
 * the reading. WriteTwoLayers makes the file that several tests start from. Within a test one
 * reader often opens many files in turn, so anything that an earlier file left behind would show
 * in the results of the next.
 */
#include "media/image/psd/pack_bits.h"
#include "media/image/psd/qk_psd_reader.h"
#include "media/image/psd/qk_psd_writer.h"
#include "media/image/qk_image_io.h"
#include "tests/media/support/damaged_files.h"
#include "tests/media/support/hand_made_psd.h"
#include "tests/media/support/image_files.h"
#include "tests/support/run_program.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

// The first two bytes choose raw storage, and one byte follows for each of two pixels: red 0x10,
// then 0x20. No other channel is given, so the reader has to fill in green, blue and alpha itself.
const HandMadeLayer kRedLayer = {{{0, "\0\0\x10\x20"s}}};

class Psd : public ImageFileTest {
protected:
    int Open(const std::string& contents) { return fReader.Open(fDir.Write("a.psd", contents).c_str()); }

    // Announces two layers but writes three pictures, and gives the second layer a name of 300
    // characters. The tests that use this file count on the third picture being dropped and the
    // name being cut.
    std::string WriteTwoLayers() {
        QK_PsdWriter writer;
        EXPECT_EQ(writer.Open(fDir.Path("two.psd").c_str()), kResultOk);
        writer.WriteHeader(fPicture.Width(), fPicture.Height());
        writer.WriteLayerInfo("Back", "norm", 255);
        writer.WriteLayerInfo(std::string(300, 'n').c_str(), "mul ", 128);
        for (int layer = 0; layer < 3; ++layer)
            writer.WriteLayer(fPicture);
        EXPECT_TRUE(writer.EndLayers(*fFlattened.Image()));
        return fDir.Path("two.psd");
    }

    // A row of 150 bytes is longer than the 128 that one PackBits run or literal can cover, so no
    // packed row fits in a single packet.
    const QK_BaseImage fPicture = MakeTestPicture(150, 9, true);
    const QK_BaseImage fFlattened = MakeTestPicture(150, 9, false);
    QK_PsdReader fReader;
    QK_BaseImage fImage;
};

// A header byte n up to 127 announces n + 1 literal bytes, and one above 128 repeats the next byte
// 257 - n times. So 0xFD is a run of 4, and 130 sevens become 0x81, a run of 128, then a literal
// of the 2 left over. The runs of two and three here stay literal.
TEST(PackBits, ChoosesRunsAndLiterals) {
    const std::pair<Bytes, Bytes> cases[] = {
        {{7, 7, 7}, {2, 7, 7, 7}},
        {{7, 7, 7, 7}, {0xFD, 7}},
        {{1, 2, 2, 3, 3, 3, 3, 4}, {2, 1, 2, 2, 0xFD, 3, 0, 4}},
        {Bytes(130, 7), {0x81, 7, 1, 7, 7}},
    };
    for (const auto& [row, expected] : cases) {
        Bytes packed;
        PackBits(row, packed);
        EXPECT_EQ(packed, expected);
        Bytes unpacked(row.size());
        EXPECT_TRUE(UnpackBits(packed, unpacked));
        EXPECT_EQ(unpacked, row);
    }
}

TEST_F(Psd, OutsideReadersFindTheLayersAndTheFlattenedPicture) {
    const std::string path = WriteTwoLayers();
    // ImageMagick lists the flattened picture first and the layers after it, hence three modes for
    // two layers, and index 1 below for the layer that the reader calls 0.
    EXPECT_EQ(RunProgram({"identify", "-format", "%[compose] ", path}).output, "Over Over Multiply ");
    EXPECT_EQ(LargestPixelDifference(ReadWithMagick(path + "[1]"), fPicture), 0);
    EXPECT_EQ(LargestPixelDifference(ReadWithMagick(path + "[0]"), fFlattened), 0);
    EXPECT_EQ(LargestPixelDifference(Load(path), fFlattened), 0);
    EXPECT_EQ(LargestPixelDifference(ReadWithPil(path), fFlattened), 0);

    // What shows through a transparent picture is white.
    QK_PsdWriter writer;
    writer.Open(fDir.Path("clear.psd").c_str());
    writer.WriteHeader(fPicture.Width(), fPicture.Height());
    ASSERT_TRUE(writer.EndLayers(*fPicture.Image()));
    const QK_BaseImage composite = ReadWithPil(fDir.Path("clear.psd"));
    ASSERT_TRUE(composite.IsValid());
    EXPECT_EQ(composite.Row32(0)[0], (Pixel32{255, 255, 255, 255}));
    const Pixel32 half = fPicture.Row32(8)[149];
    ASSERT_EQ(half.a, 128);
    // Alpha 128 leaves 127 parts in 255 of white: a red of 0 would give 127, and one of 255 would
    // stay 255. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(composite.Row32(8)[149].r, (half.r * 128 + 255 * 127) / 255.0, 1);
}

TEST_F(Psd, ReadsBackItsOwnFilesAlsoGzipped) {
    const std::string path = WriteTwoLayers();
    for (const std::string& contents : {ReadWholeFile(path), RunProgram({"gzip", "-c", path}).output}) {
        ASSERT_EQ(Open(contents), kResultOk);
        ASSERT_EQ(fReader.NumLayers(), 2);
        EXPECT_STREQ(fReader.LayerName(0), "Back");
        // The length of this name is stored in one byte, so 255 of its 300 characters are kept.
        EXPECT_EQ(fReader.LayerName(1), std::string(255, 'n'));
        EXPECT_STREQ(fReader.LayerBlendMode(1), "mul ");
        // Full opacity is written as 255 but read as 256.
        EXPECT_EQ(fReader.LayerOpacity(0), 256);
        // Layer 1 is read before layer 0, so ReadLayer has to find a layer's data by its index and
        // not by where the last read ended.
        ASSERT_EQ(fReader.ReadLayer(1, &fImage), kResultOk);
        EXPECT_EQ(fImage.Row32(8)[0].a, 128);
        ASSERT_EQ(fReader.ReadLayer(0, &fImage), kResultOk);
        EXPECT_EQ(LargestPixelDifference(fImage, fPicture), 0);
        EXPECT_EQ(fReader.ReadLayer(2, &fImage), -2);
        EXPECT_EQ(fReader.LayerName(2), nullptr);
    }
}

TEST_F(Psd, WriterCompletesOrAbandonsWhatItWasNotGiven) {
    const std::string path = fDir.Write("a.psd", "old");
    QK_PsdWriter writer;
    EXPECT_EQ(writer.Open(fDir.Path("no/such/folder.psd").c_str()), kResultReadFailed);
    const QK_BaseImage small(3, 2);
    EXPECT_FALSE(writer.EndLayers(*small.Image()));

    writer.Open(path.c_str());
    writer.WriteHeader(3, 2);
    writer.WriteLayerInfo("Wrong size", "norm", 255);
    writer.WriteLayer(fPicture);
    // The picture of 150 x 9 does not fit the document of 3 x 2. The failure is checked here, at
    // the end, and the file that was there before must be untouched.
    EXPECT_FALSE(writer.EndLayers(*small.Image()));
    EXPECT_EQ(ReadWholeFile(path), "old");

    writer.Open(path.c_str());
    writer.WriteHeader(3, 2);
    EXPECT_FALSE(writer.EndLayers(*fPicture.Image())) << "a flattened picture of another size";
    EXPECT_EQ(ReadWholeFile(path), "old");

    writer.Open(path.c_str());
    writer.WriteHeader(3, 2);
    // No layer was given, so the writer supplies a blank one of the document's size, under the
    // name checked below.
    ASSERT_TRUE(writer.EndLayers(*small.Image()));
    ASSERT_EQ(fReader.Open(path.c_str()), kResultOk);
    EXPECT_STREQ(fReader.LayerName(0), "Empty Layer");
    EXPECT_EQ(LargestPixelDifference(Load(path + "*0*"), QK_BaseImage(3, 2)), 0);
}

TEST_F(Psd, LoadsLayersOfAnOutsideWriterByStarredPath) {
    for (const std::string compression : {"RLE", "None"}) {
        // The composite, the picture, and a piece of it.
        const std::string path =
            WriteWithMagick(fPicture, "( +clone ) ( +clone -crop 40x5+90+2 ) -compress " + compression, "a.psd");
        ASSERT_EQ(fReader.Open(path.c_str()), kResultOk);
        EXPECT_EQ(fReader.DocBounds(), QK_Rect(0, 0, 150, 9));
        EXPECT_EQ(fReader.LayerBounds(1), QK_Rect(90, 2, 130, 7));
        EXPECT_EQ(LargestPixelDifference(Load(path + "*0*"), fPicture), 0);
        // View takes the last column and row, whereas the bounds above end one past them: 90 + 40
        // = 130 there, but 129 here.
        const QK_image piece = fPicture.View({90, 2, 129, 6});
        fImage.CopyFrom(&piece);
        EXPECT_EQ(LargestPixelDifference(Load(path + "*1*"), fImage), 0);
        // Layers count from 0 without the composite, so 2 names none and reading fails. Two stars
        // with no number between them are not taken for a layer at all.
        EXPECT_EQ(QK_ImageIo::LoadImage((path + "*2*").c_str(), &fImage), kResultReadFailed);
        EXPECT_EQ(QK_ImageIo::LoadImage((path + "**").c_str(), &fImage), kResultUnknownFormat);
    }
}

TEST_F(Psd, LayersThatCannotBeReadDoNotDisturbLaterOnes) {
    // A channel starts with its compression: 0 is raw, 1 is PackBits with a two-byte packed length
    // for each row, 2 is zip. The run \x81 gives 128 bytes, more than its row takes, and is
    // accepted; the literal \x7F promises 128 bytes where one follows, and fails.
    const struct {
        const char* what;
        HandMadeLayer layer;
        int result;
    } cases[] = {
        {"mask of another size", {{{0, "\0\0ab"s}, {-2, "\0\0seven!!"s}}, {0, 0, 2, 1}, std::string(20, '\0')}, 0},
        {"run longer than the row", {{{0, "\0\1\0\2\x81z"s}}}, 0},
        {"literal longer than its data", {{{0, "\0\1\0\2\x7Fz"s}}}, -5},
        {"zipped", {{{0, "\0\2zipped"s}}}, -5},
        {"unknown channel", {{{77, "\0\0ab"s}}}, -5},
        {"far wider than its data", {{{0, "\0\1\0\2\x81z"s}}, {0, 0, 400'000'000, 1}}, -5},
        {"empty", {{{0, "\0\0"s}}, {0, 0, 0, 0}}, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Open(HandMadeFile({c.layer, kRedLayer})), kResultOk);
        EXPECT_EQ(fReader.LayerHasMask(0), !c.layer.mask.empty());
        EXPECT_EQ(fReader.ReadLayer(0, &fImage), c.result);
        ASSERT_EQ(fReader.ReadLayer(1, &fImage), kResultOk);
        EXPECT_EQ(fImage.Row32(0)[1], (Pixel32{255, 0x20, 0, 0}));
    }
}

TEST_F(Psd, ReadsFoldersAndFlags) {
    HandMadeLayer folder = kRedLayer;
    // The reader must step over the first block by its length to reach the second, whose four-byte
    // value 2 marks a closed folder.
    folder.moreBlocks = "8BIMlyid" + Block("1234") + "8BIMlsct" + Block(BigEndian(2, 4));
    ASSERT_EQ(Open(HandMadeFile({folder, kRedLayer})), kResultOk);
    EXPECT_EQ(fReader.LayerSectionDividerFlag(0), QK_PsdReader::kClosedFolder);
    EXPECT_EQ(fReader.LayerSectionDividerFlag(1), QK_PsdReader::kNoDivider);
    EXPECT_EQ(fReader.LayerFlags(1), QK_PsdReader::kFlagHidden);
}

TEST_F(Psd, RefusesOtherKindsAndImpossibleFiles) {
    // With 16 bits a channel the file opens, and the refusal comes when its layer is read. This
    // also leaves the reader with a layer, which the failed opens below must clear.
    ASSERT_EQ(Open(HandMadeFile({{{{0, "\0\0abcd"s}}}}, 16)), kResultOk);
    EXPECT_EQ(fReader.ReadLayer(0, &fImage), kResultReadFailed);

    const std::string sound = HandMadeFile({kRedLayer});
    // Among these are a width of 2^32 - 1, too large for an int, and a right edge left of the left
    // one. The block of length -12 cancels its own 12 bytes of signature, key and length, so a
    // reader that believed it would stay at the same block forever.
    const std::string files[] = {
        HandMadeFile({kRedLayer}, 8, 4),
        HandMadeFile({{kRedLayer.channels, {INT32_MIN, 0, INT32_MAX, 1}}}),
        HandMadeFile({{kRedLayer.channels, {9, 0, 2, 1}}}),
        HandMadeFile({{kRedLayer.channels, kRedLayer.bounds, std::string(36, '\0')}}),
        HandMadeFile({{kRedLayer.channels, kRedLayer.bounds, "", "8BIMloop" + BigEndian(-12, 4)}}),
        sound.substr(0, sound.size() - 5),
    };
    for (const std::string& file : files) {
        EXPECT_EQ(Open(file), kResultReadFailed) << &file - files;
        EXPECT_EQ(fReader.NumLayers(), 0);
    }
}

TEST_F(Psd, SurvivesDamage) {
    for (const std::string& damaged : DamagedCopies(ReadWholeFile(WriteTwoLayers()), 300)) {
        // The result is not checked, as a damaged copy may still open. One that is refused has no
        // layers, and the loop is skipped.
        Open(damaged);
        for (int layer = 0; layer < fReader.NumLayers(); ++layer) {
            const int result = fReader.ReadLayer(layer, &fImage);
            EXPECT_TRUE(result == kResultOk || result == kResultReadFailed);
        }
    }
}

}  // namespace
