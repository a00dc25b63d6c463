#include "base/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>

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

/// What "%.6f" prints for a value in the range of int, without its trailing zeros, from whole numbers: a float is its
/// 24-bit mantissa times a power of two, so a million times it is exact in 64 bits before the shift, and the bits
/// shifted out round it to the nearest, a tie to the even one, as printing does. Documents hold many such numbers.
std::string SixDecimals(float value) {
    constexpr int kMantissaBits = 24;
    constexpr uint64_t kMillion = 1'000'000;
    int exponent = 0;
    const float fraction = std::frexp(std::fabs(value), &exponent);
    const uint64_t scaled = static_cast<uint64_t>(std::ldexp(fraction, kMantissaBits)) * kMillion;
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

    char text[kMaxWholeDigits + 8];
    char* end = text;
    if (std::signbit(value))
        *end++ = '-';
    end = std::to_chars(end, std::end(text), micros / kMillion).ptr;
    *end++ = '.';
    for (uint64_t rest = micros % kMillion, digit = kMillion / 10; rest != 0; rest %= digit, digit /= 10)
        *end++ = static_cast<char>('0' + rest / digit);
    return {text, end};
}

}  // namespace

std::string FixedText(double value, int decimals) {
    char text[kMaxWholeDigits + 1 + kMaxDecimals];
    const int precision = std::clamp(decimals, 0, kMaxDecimals);
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::fixed, precision).ptr};
}

std::string CompactText(float value) {
    if (std::isnan(value))
        return "0";
    if (std::isinf(value))
        return "1000000";

    if (value >= -kIntLimit && value < kIntLimit) {
        const float nearest = value > 0 ? std::trunc(value + 0.5f) : -std::trunc(0.5f - value);
        if (std::fabs(value - nearest) < kWholeTolerance)
            return std::to_string(static_cast<int>(nearest));
        return SixDecimals(value);
    }
    std::string text = FixedText(value);
    text.resize(text.find_last_not_of('0') + 1);
    return text;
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
