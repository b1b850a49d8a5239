// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the user reads and types them. Independent of the C library's
// locale, which the GUI toolkit changes at start-up: a double is shown in the
// shortest form that reads back to the same double, and only a plain decimal
// number is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Shortest text that parses back to exactly `value` ("0.5", "1000", "1e-05").
// Not-a-number and infinities come out as "NaN", "Infinity" and "-Infinity".
std::string FormatNumber(double value);

// FormatNumber's text of a finite `value` written at `first`, as
// std::to_chars(first, last, value) writes it (the same bytes), without a
// string; returns the end. A total or a weight between 0.001 and 10^15
// that is not a whole number takes a short exact path of its own when
// [first, last) has room for 48 characters.
char* WriteShortest(char* first, char* last, double value);

// A plain decimal number with optional leading/trailing blanks (space, tab):
// optional sign, digits with an optional '.', optional exponent. Anything
// else -- empty text, not-a-number, infinities, hexadecimal, group separators,
// decimal commas, trailing characters, values beyond the double range -- is
// not a number.
std::optional<double> ParseNumber(std::string_view text);

// What a value typed into a field stands for.
enum class NumberStatus {
    Number,     // `value` holds it
    OutOfRange, // a number no double holds: beyond the double range, or a
                // fraction over 0; `value` is infinity (NaN for 0/0)
    NotANumber,
};
struct NumberReading {
    NumberStatus status = NumberStatus::NotANumber;
    double value = 0.0;
};

// A plain decimal number as ParseNumber takes it, or a fraction of two of
// them ("1/3", " 2 / 7 "), read as one division of the two doubles, since a
// reciprocal judgement is commonly written so. A number too large for a
// double is out of range rather than "not a number"; one too small for it
// reads as zero of its sign, the nearest double.
NumberReading ReadNumberOrFraction(std::string_view text);

// "%.*f" without the C library: fixed, `decimals` decimals (0 to 17), '.'
// whatever the locale, correctly rounded from the exact binary value.
std::string FormatFixed(double value, int decimals);
// FormatFixed with two decimals.
std::string FormatFixed2(double value);
