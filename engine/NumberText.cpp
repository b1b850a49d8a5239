// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with an optional '.', at least one digit, then an optional exponent
// with its own digits. from_chars alone would also take "inf", "nan" and
// "infinity", so the shape is checked here first.
bool IsPlainDecimal(std::string_view s) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

// Of a plain decimal from_chars could not hold: whether its magnitude is too
// large (else too small). The decimal exponent of its first nonzero digit
// decides; an all-zero text always fits, so it never comes here.
bool Overflows(std::string_view s) {
    long long exponent = 0;
    std::size_t i = 0;
    long long integerDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++integerDigits;
    }
    long long firstNonzero = 0; // decimal exponent of the first nonzero digit
    bool found = false;
    for (std::size_t k = 0; k < i && !found; ++k)
        if (s[k] != '0') {
            firstNonzero = integerDigits - 1 - static_cast<long long>(k);
            found = true;
        }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (long long place = -1; i < s.size() && IsDigit(s[i]); ++i, --place)
            if (!found && s[i] != '0') {
                firstNonzero = place;
                found = true;
            }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negative = s[i++] == '-';
        // Far past any double's exponent the figure no longer matters.
        for (; i < s.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    return firstNonzero + exponent >= 0;
}

enum class Plain { Number, Overflow, Underflow, NotANumber };

// One plain decimal, blanks trimmed, into `value`.
Plain ReadPlain(std::string_view text, double& value) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    // The sign is taken off here: from_chars refuses '+', and negating
    // afterwards keeps "-0" as negative zero.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!IsPlainDecimal(text))
        return Plain::NotANumber;

    double magnitude = 0.0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, magnitude, std::chars_format::general);
    if (res.ptr != end)
        return Plain::NotANumber;
    if (res.ec == std::errc::result_out_of_range) {
        const bool overflow = Overflows(text);
        magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -magnitude : magnitude;
        return overflow ? Plain::Overflow : Plain::Underflow;
    }
    if (res.ec != std::errc())
        return Plain::NotANumber;
    value = negative ? -magnitude : magnitude;
    return Plain::Number;
}

} // namespace

namespace {

// The 128-bit product of two 64-bit numbers (GCC's and Clang's own type).
__extension__ typedef unsigned __int128 Wide;

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// `value` below 10^4 (10^8) as four (eight) digits, leading zeros and all.
void WriteFourDigits(char* out, std::uint32_t value) {
    std::memcpy(out, &kDigitPairs[2 * (value / 100)], 2);
    std::memcpy(out + 2, &kDigitPairs[2 * (value % 100)], 2);
}
void WriteEightDigits(char* out, std::uint32_t value) {
    WriteFourDigits(out, value / 10000);
    WriteFourDigits(out + 4, value % 10000);
}

// The room WriteShortestFixed asks for: its copies are of a fixed length.
constexpr std::ptrdiff_t kShortestRoom = 48;

// The shortest text of a double v = m / 2^s that is no whole number, for
// 0.001 <= v < 10^15 (so 3 <= s <= 62), where to_chars writes it fixed:
// the fewest decimals d whose nearest d-decimal number D / 10^d reads back
// to v, that is lies within half a unit in the last place of v (the half
// itself too when m is even, as reading rounds a tie to even). With
// N = m * 10^d, D is N / 2^s rounded, and D / 10^d lies that close exactly
// when 2 * |D * 2^s - N| <= 10^d: the distance is the remainder of N by 2^s
// or what it lacks of 2^s, which the low 64 bits of N hold. One decimal more
// never hurts, so the fewest are those just before the first too few.
// False where this does not decide (a gap below v narrower than above it, a
// tie between the two nearest numbers, a buffer too short): to_chars writes
// it then.
bool WriteShortestFixed(char*& out, char* last, double v) {
    if (!(v >= 1e-3 && v < 1e15) || last - out < kShortestRoom)
        return false;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (fraction == 0) // a power of two: the gap below it is half the one above
        return false;
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const int binary = static_cast<int>(bits >> 52) - 1023; // 2^binary <= v
    const int s = 52 - binary;
    const std::uint64_t below = (std::uint64_t{1} << s) - 1;
    if (s <= 52 && (m & below) == 0) // a whole number
        return false;
    const std::uint64_t whole = std::uint64_t{1} << s;
    const auto fits = [&](int d) {
        const std::uint64_t rest = (m * kPowersOfTen[d]) & below;
        const std::uint64_t distance = std::min(rest, whole - rest);
        return 2 * distance < kPowersOfTen[d] || (2 * distance == kPowersOfTen[d] && (m & 1) == 0);
    };
    // Seventeen significant digits always read back: as many decimals as
    // leave seventeen after v's first digit (10^decimal <= v, the estimate
    // of floor(log10 v) from the binary exponent, perhaps one too low).
    const int decimal = (binary * 1233) >> 12;
    int most = std::min(16 - decimal, 19);
    if (most < 1 || !fits(most))
        return false;
    // Most totals need all of them or one fewer: one decimal fewer at a
    // time, from the most.
    while (most > 1 && fits(most - 1))
        --most;
    const int d = most;
    const Wide n = static_cast<Wide>(m) * kPowersOfTen[d];
    const std::uint64_t rest = static_cast<std::uint64_t>(n) & below;
    const std::uint64_t half = std::uint64_t{1} << (s - 1);
    if (rest == half)
        return false;
    const std::uint64_t digits = static_cast<std::uint64_t>(n >> s) + (rest > half ? 1 : 0);
    // D's twenty digits, leading zeros and all, two at a time from a table
    // in three parts that do not wait on each other, then as many of them
    // as D has, at least d + 1 (a 0 before the point), the point put d from
    // the end. The copies are of a fixed length, into the room asked for.
    std::array<char, 48> text{};
    WriteFourDigits(text.data(), static_cast<std::uint32_t>(digits / 10000000000000000u));
    WriteEightDigits(text.data() + 4, static_cast<std::uint32_t>(digits / 100000000u % 100000000u));
    WriteEightDigits(text.data() + 12, static_cast<std::uint32_t>(digits % 100000000u));
    const int bitWidth = 64 - std::countl_zero(digits | 1);
    const int estimate = (bitWidth * 1233) >> 12;
    const int length = std::max(estimate + (digits >= kPowersOfTen[estimate] ? 1 : 0), d + 1);
    const char* const from = text.data() + 20 - length;
    const int before = length - d; // the digits before the point
    std::memcpy(out, from, 20);
    out += before;
    *out++ = '.';
    std::memcpy(out, from + before, 20);
    out += d;
    return true;
}

} // namespace

char* WriteShortest(char* first, char* last, double value) {
    if (WriteShortestFixed(first, last, value))
        return first;
    return std::to_chars(first, last, value).ptr;
}

std::string FormatNumber(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf;
    return std::string(buf.data(), WriteShortest(buf.data(), buf.data() + buf.size(), value));
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    if (ReadPlain(text, value) != Plain::Number)
        return std::nullopt;
    return value;
}

NumberReading ReadNumberOrFraction(std::string_view text) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        double value = 0.0;
        switch (ReadPlain(text, value)) {
        case Plain::Number:
        case Plain::Underflow:
            return {NumberStatus::Number, value};
        case Plain::Overflow:
            return {NumberStatus::OutOfRange, value};
        case Plain::NotANumber:
            break;
        }
        return {};
    }
    double numerator = 0.0;
    double denominator = 0.0;
    const Plain top = ReadPlain(text.substr(0, slash), numerator);
    const Plain bottom = ReadPlain(text.substr(slash + 1), denominator);
    if (top == Plain::NotANumber || bottom == Plain::NotANumber)
        return {};
    if (top == Plain::Overflow || bottom == Plain::Overflow)
        return {NumberStatus::OutOfRange, kInfinity};
    const double value = numerator / denominator;
    if (!std::isfinite(value))
        return {NumberStatus::OutOfRange, value};
    return {NumberStatus::Number, value};
}

std::string FormatFixed(double value, int decimals) {
    // Large enough for the largest finite double in fixed notation
    // (309 integer digits, sign, point and the decimals).
    std::array<char, 400> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, std::clamp(decimals, 0, 17));
    return std::string(buf.data(), res.ptr);
}

std::string FormatFixed2(double value) {
    return FormatFixed(value, 2);
}
