#include "base/text/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "base/text/ascii.h"

namespace {

constexpr int kMaxDecimals = 60;
constexpr int kMaxWholeDigits = 310;  // Of a double, with its sign.
constexpr float kWholeTolerance = 0.000001f;
constexpr float kIntLimit = 2147483648.0f;

/// Skips what scanf takes before a number and from_chars does not: white space and a plus sign.
std::string_view StartOfNumber(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

/// Of a number that is out of range, whether it is so by being tiny.
bool IsTiny(std::string_view number) {
    const size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos)
        return number[exponent + 1] == '-';
    return number.find('.') < number.find_first_of("123456789");
}

template <class Number>
bool ScanNumber(std::string_view& rest, Number* value) {
    const std::string_view text = StartOfNumber(rest);
    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::invalid_argument)
        return false;

    const size_t length = end - text.data();
    const bool outOfRange = error == std::errc::result_out_of_range;
    if constexpr (std::is_integral_v<Number>) {
        if (outOfRange)
            number = text.front() == '-' ? LLONG_MIN : LLONG_MAX;
    } else if (!std::isfinite(number) || (outOfRange && !IsTiny(text.substr(0, length)))) {
        return false;
    }
    rest = text.substr(length);
    *value = number;
    return true;
}

/// What frexp gives for the magnitude of a finite value, its fraction as a whole number of 24 bits: for all but the
/// tiniest, the bits of the float as they are, without the calls.
std::pair<uint64_t, int> MantissaAndExponent(float value) {
    constexpr int kStoredBits = 23;
    constexpr uint32_t kExponentMask = 0xFF;
    constexpr int kFrexpBias = 126;  // frexp's fraction lies in [0.5, 1), one power of two under the stored form.
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int biased = static_cast<int>((bits >> kStoredBits) & kExponentMask);
    if (biased == 0) {
        int exponent = 0;
        const float fraction = std::frexp(std::fabs(value), &exponent);
        return {static_cast<uint64_t>(std::ldexp(fraction, kStoredBits + 1)), exponent};
    }
    const uint32_t stored = bits & ((uint32_t{1} << kStoredBits) - 1);
    return {stored | (uint32_t{1} << kStoredBits), biased - kFrexpBias};
}

/// The two digits of each number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int number = 0; number < 100; ++number) {
        pairs[2 * number] = static_cast<char>('0' + number / 10);
        pairs[2 * number + 1] = static_cast<char>('0' + number % 10);
    }
    return pairs;
}();

/// The six decimals of `micros` (below a million), without their trailing zeros, written at `out` and no further:
/// two at a time, by divisions that the compiler makes multiplications.
char* WriteDecimals(uint32_t micros, char* out) {
    constexpr int kPairs = 3;
    const uint32_t pairs[kPairs] = {micros / 10'000, micros / 100 % 100, micros % 100};
    int count = 0;  // Up to the last digit that is not zero.
    for (int index = 0; index < kPairs; ++index) {
        if (pairs[index] != 0)
            count = 2 * index + (pairs[index] % 10 == 0 ? 1 : 2);
    }
    // Whole pairs, then the odd digit: stores of a fixed size, where a copy of `count` bytes would call the library.
    const int whole = count / 2;
    for (int index = 0; index < whole; ++index)
        std::memcpy(out + 2 * index, &kDigitPairs[2 * pairs[index]], 2);
    if (count % 2 != 0)
        out[count - 1] = kDigitPairs[2 * pairs[whole]];
    return out + count;
}

/// What "%.6f" prints for a value in the range of int, without its trailing zeros, from whole numbers: a float is its
/// 24-bit mantissa times a power of two, so a million times it is exact in 64 bits before the shift, and the bits
/// shifted out round it to the nearest, a tie to the even one, as printing does. Documents hold many such numbers.
char* SixDecimals(float value, char* out) {
    constexpr int kMantissaBits = 24;
    constexpr uint64_t kMillion = 1'000'000;
    const auto [mantissa, exponent] = MantissaAndExponent(value);
    const uint64_t scaled = mantissa * kMillion;
    const int shift = kMantissaBits - exponent;  // From -7, for values below 2^31.
    uint64_t micros = 0;
    if (shift <= 0) {
        micros = scaled << -shift;
    } else if (shift < 64) {
        micros = scaled >> shift;
        const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        micros += rest > half || (rest == half && (micros & 1) != 0);
    }

    char* end = out;
    if (std::signbit(value))
        *end++ = '-';
    end = std::to_chars(end, out + kUsualCompactTextRoom, micros / kMillion).ptr;
    *end++ = '.';
    return WriteDecimals(static_cast<uint32_t>(micros % kMillion), end);
}

}  // namespace

std::string FixedText(double value, int decimals) {
    char text[kMaxWholeDigits + 1 + kMaxDecimals];
    const int precision = std::clamp(decimals, 0, kMaxDecimals);
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::fixed, precision).ptr};
}

char* WriteUsualCompactText(float value, char* out) {
    const auto written = [out](std::string_view text) { return std::copy(text.begin(), text.end(), out); };
    if (std::isnan(value))
        return written("0");
    if (std::isinf(value))
        return written("1000000");
    if (value < -kIntLimit || value >= kIntLimit)
        return nullptr;

    const float nearest = value > 0 ? std::trunc(value + 0.5f) : -std::trunc(0.5f - value);
    if (std::fabs(value - nearest) < kWholeTolerance)
        return std::to_chars(out, out + kUsualCompactTextRoom, static_cast<int>(nearest)).ptr;
    return SixDecimals(value, out);
}

std::string CompactText(float value) {
    char usual[kUsualCompactTextRoom];
    if (const char* end = WriteUsualCompactText(value, usual))
        return std::string(usual, static_cast<size_t>(end - usual));
    std::string text = FixedText(value);
    text.resize(text.find_last_not_of('0') + 1);
    return text;
}

float AsCompactText(float value) {
    if (!std::isfinite(value))
        return value;
    const std::string text = CompactText(value);
    float readBack = value;
    std::from_chars(text.data(), text.data() + text.size(), readBack);
    return readBack;
}

std::string ExactText(float value) {
    std::string compact = CompactText(value);
    float readBack = 0;
    std::from_chars(compact.data(), compact.data() + compact.size(), readBack);
    // By the bits, since the sign of a zero counts too.
    if (!std::isfinite(value) || std::bit_cast<uint32_t>(readBack) == std::bit_cast<uint32_t>(value))
        return compact;
    char text[kMaxWholeDigits + 1 + kMaxDecimals];  // A float's shortest form has 39 whole digits or 54 decimals.
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::fixed).ptr};
}

bool NumberScanner::Read(int* value) {
    long long wide = 0;
    if (!Read(&wide))
        return false;
    *value = static_cast<int>(wide);
    return true;
}

bool NumberScanner::Read(long long* value) {
    return ScanNumber(fRest, value);
}

bool NumberScanner::Read(float* value) {
    return ScanNumber(fRest, value);
}

bool NumberScanner::Read(double* value) {
    return ScanNumber(fRest, value);
}
