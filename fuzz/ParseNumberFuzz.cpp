// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The field number parser against a second, deliberately simple reading of
// the same grammar: optional blanks (space, tab), an optional sign, digits
// with at most one '.', at least one digit, an optional exponent with its
// own digits, optional blanks. Whatever the grammar refuses must be refused;
// whatever it takes must be taken when the value lies well inside the double
// range, and refused when it lies well outside. A number taken must print as
// text that reads back to the same bits.
#include "engine/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Reading {
    bool negative = false;
    bool zero = true; // every digit is 0
    // Decimal exponent of the leading non-zero digit: the value lies in
    // [10^magnitude, 10^(magnitude+1)]. Saturates far outside any double.
    long long magnitude = 0;
};

constexpr long long kSaturate = 1'000'000'000;

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<Reading> ReadPlainDecimal(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    Reading r;
    std::size_t i = b;
    if (i < e && (s[i] == '+' || s[i] == '-'))
        r.negative = s[i++] == '-';
    long long digitsBeforePoint = 0; // after leading zeros
    long long leadingFractionZeros = 0;
    std::size_t digits = 0;
    while (i < e && Digit(s[i])) {
        if (s[i] != '0' || !r.zero) {
            r.zero = false;
            if (digitsBeforePoint < kSaturate)
                ++digitsBeforePoint;
        }
        ++digits;
        ++i;
    }
    if (i < e && s[i] == '.') {
        ++i;
        while (i < e && Digit(s[i])) {
            if (r.zero) {
                if (s[i] == '0') {
                    if (leadingFractionZeros < kSaturate)
                        ++leadingFractionZeros;
                } else {
                    r.zero = false;
                }
            }
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (s[i] == '+' || s[i] == '-'))
            expNegative = s[i++] == '-';
        std::size_t expDigits = 0;
        while (i < e && Digit(s[i])) {
            if (exponent < kSaturate)
                exponent = exponent * 10 + (s[i] - '0');
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != e)
        return std::nullopt;
    r.magnitude = digitsBeforePoint > 0 ? digitsBeforePoint - 1 + exponent
                                        : -(leadingFractionZeros + 1) + exponent;
    return r;
}

// 10^k for |k| <= 300 by repeated multiplication: off by a few hundred ulps
// at most, far inside the slack the magnitude test allows.
double PowerOfTen(long long k) {
    double p = 1.0;
    for (long long i = 0; i < (k < 0 ? -k : k); ++i)
        p *= 10.0;
    return k < 0 ? 1.0 / p : p;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

[[noreturn]] void Fault(const char* what) {
    // Writing through the parser's own printer is what is under test, so the
    // message stays a fixed text; the input is in the crash file.
    std::fputs("ParseNumberFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Reading> grammar = ReadPlainDecimal(text);
    const std::optional<double> parsed = ParseNumber(text);

    if (!grammar) {
        if (parsed)
            Fault("took text that is not a plain decimal number");
        return 0;
    }
    if (!grammar->zero && grammar->magnitude >= -300 && grammar->magnitude <= 300 && !parsed)
        Fault("refused a plain decimal number inside the double range");
    if (grammar->zero && !parsed)
        Fault("refused a zero");
    if (!grammar->zero && (grammar->magnitude > 309 || grammar->magnitude < -325) && parsed)
        Fault("took a number far outside the double range");
    if (!parsed)
        return 0;

    const double v = *parsed;
    if (!std::isfinite(v))
        Fault("gave a value that is not finite");
    if (std::signbit(v) != grammar->negative)
        Fault("gave the wrong sign");
    if (grammar->zero && v != 0.0)
        Fault("gave a non-zero value for a zero");
    if (!grammar->zero && grammar->magnitude >= -300 && v == 0.0)
        Fault("gave zero for a number inside the double range");
    if (!grammar->zero && grammar->magnitude >= -300 && grammar->magnitude <= 300) {
        const double a = std::fabs(v);
        const double low = PowerOfTen(grammar->magnitude) * (1.0 - 1e-12);
        const double high = PowerOfTen(grammar->magnitude + 1) * (1.0 + 1e-12);
        if (a < low || a > high)
            Fault("gave a value of the wrong magnitude");
    }

    // Printed and read again: the same bits, and the printed form is itself
    // a plain decimal number.
    const std::string printed = FormatNumber(v);
    if (!ReadPlainDecimal(printed))
        Fault("printed a number as text that is not a plain decimal number");
    const std::optional<double> again = ParseNumber(printed);
    if (!again || !SameBits(*again, v))
        Fault("printed text does not read back to the same bits");

    // Two decimals: a plain decimal within half a hundredth of the value.
    const std::string fixed = FormatFixed2(v);
    const std::optional<double> fixedBack = ParseNumber(fixed);
    if (!fixedBack)
        Fault("two-decimal text does not read back");
    if (std::fabs(*fixedBack - v) > 0.005 + std::fabs(v) * 0x1p-50)
        Fault("two-decimal text is more than half a hundredth off");
    return 0;
}
