// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

std::string FormatNumber(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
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
