#include "base/text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/io/qk_mem_stream.h"
#include "base/math/qk_vector2.h"
#include "base/message/qk_message.h"
#include "base/util/scope_guard.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(NumberText, FollowsTheRuleOfDocuments) {
    const std::pair<float, const char*> cases[] = {
        {2.9999999f, "3"},
        {-0.25f, "-0.25"},
        {1.0f / 3, "0.333333"},
        {0.0000004f, "0"},
        {-0.0f, "0"},
        {-7, "-7"},
        {1e10f, "10000000000."},
        {NAN, "0"},
        {INFINITY, "1000000"},
        {-INFINITY, "1000000"},
        {8388609, "8388609."},
        {2147483648.0f, "2147483648."},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CompactText(value), text);
}

/// Numbers with decimals are written the way "%.6f" writes them, to the last digit and the even one of a tie.
TEST(NumberText, WritesDecimalsAsPrintingDoes) {
    const auto printed = [](float value) {
        std::string text = FixedText(value);
        text.resize(text.find_last_not_of('0') + 1);
        return text;
    };
    for (const float tie : {0.0078125f, -0.0234375f, 1.5000005f, 3.0000015f, 8388609.0f, 16777215.0f})
        EXPECT_EQ(CompactText(tie), printed(tie)) << tie;
    // Every 4099th float of either sign, which reaches every exponent and many a last digit.
    for (uint32_t bits = 0; bits < 0x4f000000; bits += 4099) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            const float value = std::bit_cast<float>(bits | sign);
            const std::string text = CompactText(value);
            if (text.find('.') != std::string::npos) {
                ASSERT_EQ(text, printed(value)) << bits;
            }
        }
    }
}

/// Every millionth after a few whole numbers, of either sign, with all its trailing zeros left out.
TEST(NumberText, WritesEveryMillionthAsPrintingDoes) {
    for (int micros = 1; micros < 1'000'000; ++micros) {
        for (const float whole : {0.0f, -3.0f, 1000.0f}) {
            const float value = whole + (whole < 0 ? -1.0f : 1.0f) * float(micros) / 1e6f;
            const std::string text = CompactText(value);
            if (text.find('.') != std::string::npos) {
                std::string printed = FixedText(value);
                printed.resize(printed.find_last_not_of('0') + 1);
                ASSERT_EQ(text, printed) << micros;
            }
        }
    }
    EXPECT_EQ(CompactText(0.1f), "0.1");
    EXPECT_EQ(CompactText(-0.000012f), "-0.000012");
    EXPECT_EQ(CompactText(0.00001f), "0.00001");
    EXPECT_EQ(CompactText(12.34f), "12.34");
    EXPECT_EQ(CompactText(1e-40f), "0");
}

/// A copy that the program makes through text holds its original's values, bit for bit, the sign of a zero too; a
/// value that a document's text gives keeps that text, so a copy of a story read from its file is written as before.
TEST(NumberText, ExactFloatsReadBackAsTheyWere) {
    for (const auto& [value, text] : {std::pair{0.25f, "0.25"},
                                      {3.0f, "3"},
                                      {-0.000012f, "-0.000012"},
                                      {1e10f, "10000000000."},
                                      {1.0f / 3, "0.33333334"},
                                      {-0.0f, "-0"},
                                      {2.9999998f, "2.9999998"},
                                      {1e-7f, "0.0000001"}})
        EXPECT_EQ(ExactText(value), text) << value;

    QK_MemStream stream;
    stream.OpenWrite();
    stream.SetExactFloats(true);
    std::vector<float> written;
    // Every 4099th finite float of either sign, which reaches every exponent, the tiniest and the largest too.
    for (uint32_t bits = 0; bits < 0x7f800000; bits += 4099) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            written.push_back(std::bit_cast<float>(bits | sign));
            stream.WriteFloat(written.back());
            stream.WriteChar(' ');
        }
    }
    stream.Rewind();
    for (const float value : written) {
        float read = NAN;
        ASSERT_TRUE(stream.Read(&read)) << value;
        ASSERT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(value)) << value;
    }
}

TEST(NumberText, ScansOnlyFiniteNumbers) {
    float value = 7;
    for (const char* text : {"", "-", ".", "+-1", "nan", "inf", "1e99"})
        EXPECT_FALSE(NumberScanner(text).Read(&value)) << text;
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(NumberScanner("1e-99").Read(&value));
    EXPECT_EQ(value, 0);

    int low = 0;
    EXPECT_TRUE(NumberScanner("4294967298 +5.").ReadAll(&low, &value));
    EXPECT_EQ(low, 2);
    EXPECT_EQ(value, 5);
}

/// Everything that turns numbers into text and back, as one text.
std::string NumberSampler() {
    QK_MemStream stream;
    stream.OpenWrite();
    stream.WriteSpaced(1234.5f, 1234567, QK_Vector2(0.25f, -1.5f));
    stream.Rewind();
    float first = 0;
    stream.Read(&first);
    stream.SkipLine();

    QK_Message message;
    message.Set("read", first);
    message.Set("again", message.GetFloat("read"));
    message.Set("format", QK_String::StringWithFormat("%.1f", QK_String("2.5").AsFloat()));
    message.Save(&stream);
    return std::string(stream.Text());
}

TEST(NumberText, IsTheSameUnderADecimalCommaLocale) {
    const std::string expected = NumberSampler();
    EXPECT_EQ(expected,
              "1234.5 1234567 0.25 -1.5\"read\"\t\"1234.500000\"\n\"again\"\t\"1234.500000\"\n"
              "\"format\"\t\"2.5\"\n\"QK_Message_end\"\t\"TRUE\"\n");

    // A locale of one category compiles in an instant. The tool's complaints about the others are no failure.
    const TempDir folder;
    const std::string source =
        folder.Write("source", "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    RunProgram({"localedef", "--force", "--quiet", "-i", source, folder.Path("comma")});
    setenv("LOCPATH", folder.Path().c_str(), 1);
    const ScopeGuard restore([] {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    });
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "comma"));
    ASSERT_EQ(std::to_string(0.5), "0,500000");

    EXPECT_EQ(NumberSampler(), expected);
}

}  // namespace
