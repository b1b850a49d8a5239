// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ParseNumber, AcceptsPlainDecimals) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0.5", 0.5},
        {"2", 2.0},
        {" \t2.5 \t", 2.5},
        {"+3", 3.0},
        {"-3", -3.0},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"1e+3", 1000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0001.000", 1.0},
        {"0.1", 0.1},
        {"1000", 1000.0},
        {"0.001", 0.001},
        {"4.9e-324", 0x0.0000000000001p-1022},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"0.30000000000000004", 0.1 + 0.2},
        // Many digits still round correctly.
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = ParseNumber(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
    const std::optional<double> negativeZero = ParseNumber("-0");
    ASSERT_TRUE(negativeZero.has_value());
    EXPECT_TRUE(std::signbit(*negativeZero));
    EXPECT_FALSE(std::signbit(*ParseNumber("+0.0")));
}

TEST(ParseNumber, RejectsEverythingElse) {
    const char* cases[] = {
        "",
        " ",
        "\t",
        "inf",
        "-inf",
        "+inf",
        "INF",
        "infinity",
        "Infinity",
        "nan",
        "NaN",
        "-nan",
        "nan(0)",
        "0x10",
        "0x1p3",
        "1p3",
        "1,5",
        "1,000",
        "1e400",
        "-1e400",
        "1e-400", // underflows to zero: taken as out of range, not as 0
        "1e",
        "1e+",
        "e5",
        ".",
        "+",
        "-",
        "+-1",
        "--1",
        "++1",
        "1 2",
        "1a",
        "1.2.3",
        "1e5.5",
        "1\n",
        "\n1",
        "\xef\xbc\x91",  // full-width digit one
        "1\xe3\x80\x80", // ideographic space after
        "\u00a01",       // no-break space before
        "٣",             // Arabic-Indic three
    };
    for (const char* text : cases)
        EXPECT_FALSE(ParseNumber(text).has_value()) << '"' << text << '"';
    // An embedded NUL ends nothing: the whole text counts.
    EXPECT_FALSE(ParseNumber(std::string_view("1\0"
                                              "2",
                                              3))
                     .has_value());
}

// A field's value: a plain decimal or a fraction of two, read as one
// division; a number no double holds is out of range (not "not a number"),
// one too small for it is zero of its sign.
TEST(ReadNumberOrFraction, FractionsAndNumbersBeyondTheDoubleRange) {
    using enum NumberStatus;
    struct Case {
        std::string text;
        NumberStatus status;
        double value;
    } cases[] = {
        {"0.5", Number, 0.5},
        {"1/3", Number, 1.0 / 3},
        {" 2 / 7 ", Number, 2.0 / 7},
        {"0.2/0.6", Number, 0.2 / 0.6}, // one division of the two doubles
        {"-1/4", Number, -0.25},
        {"1/-4", Number, -0.25},
        {"1e400", OutOfRange, kInf},
        {"-1e400", OutOfRange, -kInf},
        {std::string(10000, '9'), OutOfRange, kInf},
        {"0." + std::string(400, '0') + "1e800", OutOfRange, kInf},
        {"1e-400", Number, 0.0},
        {"-1e-400", Number, -0.0},
        {"1000" + std::string(400, '0') + "e-800", Number, 0.0},
        {"1e-320", Number, 1e-320}, // subnormal, and held
        {"1/0", OutOfRange, kInf},
        {"-1/0", OutOfRange, -kInf},
        {"1e300/1e-300", OutOfRange, kInf},
        {"1/1e400", OutOfRange, kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const NumberReading r = ReadNumberOrFraction(c.text);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(c.value));
    }
    const NumberReading zeroOverZero = ReadNumberOrFraction("0/0");
    EXPECT_EQ(zeroOverZero.status, OutOfRange);
    EXPECT_TRUE(std::isnan(zeroOverZero.value));
    for (const char* text :
         {"", "/", "1/", "/3", "1/2/3", "1//2", "a/2", "1/nan", "inf/1", "1\\2", "0x1/2", "1,5/2"})
        EXPECT_EQ(ReadNumberOrFraction(text).status, NotANumber) << '"' << text << '"';
    // ParseNumber itself stays a plain decimal, in the double range.
    EXPECT_FALSE(ParseNumber("1/3").has_value());
    EXPECT_FALSE(ParseNumber("1e-400").has_value());
    EXPECT_FALSE(ParseNumber("1e400").has_value());
}

TEST(FormatNumber, ShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {1000.0, "1000"},
        {1e-5, "1e-05"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.0, "-2"},
        {-0.0, "-0"},
        {0.0, "0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text);
}

TEST(FormatNumber, RoundTripsThroughParseNumberBitForBit) {
    // A fixed pseudo-random walk over bit patterns, every finite double kind
    // (normal, subnormal, both signs) included.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double value = std::bit_cast<double>(state);
        if (!std::isfinite(value))
            continue;
        const std::optional<double> back = ParseNumber(FormatNumber(value));
        ASSERT_TRUE(back.has_value()) << FormatNumber(value);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), state) << FormatNumber(value);
        ++checked;
    }
    EXPECT_GT(checked, 19000);
}

// WriteShortest writes to_chars's bytes: on random bit patterns over the
// range of its own path and beyond, on random totals, on short decimals
// (where fewest digits matter most) and each double either side of them,
// and at the edges where it hands over to to_chars.
TEST(FormatNumber, WriteShortestIsToChars) {
    const auto same = [](double value) {
        std::array<char, 64> fast;
        std::array<char, 64> slow;
        const char* end = WriteShortest(fast.data(), fast.data() + fast.size(), value);
        const auto written = std::to_chars(slow.data(), slow.data() + slow.size(), value);
        return std::string_view(fast.data(), static_cast<std::size_t>(end - fast.data())) ==
               std::string_view(slow.data(), static_cast<std::size_t>(written.ptr - slow.data()));
    };
    const auto around = [&](double value) {
        return same(value) && same(std::nextafter(value, 0.0)) &&
               same(std::nextafter(value, kInf)) && same(-value);
    };
    std::mt19937_64 random(2026);
    // Bit patterns from 2^-12 to 2^52: every binade of the path and its ends.
    const auto lowest = std::bit_cast<std::uint64_t>(0x1p-12);
    const auto highest = std::bit_cast<std::uint64_t>(0x1p52);
    std::uniform_int_distribution<std::uint64_t> pattern(lowest, highest);
    for (int i = 0; i < 1000000; ++i) {
        const double value = std::bit_cast<double>(pattern(random));
        ASSERT_TRUE(same(value)) << std::hexfloat << value;
    }
    for (const double scale : {1.0, 10.0, 100.0, 1000.0}) {
        std::uniform_real_distribution<double> total(0.0, scale);
        for (int i = 0; i < 300000; ++i) {
            const double value = total(random);
            ASSERT_TRUE(same(value)) << std::hexfloat << value;
        }
    }
    // n / 10^j for n up to 9999: 0.001, 0.005, 5.2, 123.4, 0.0999 and the rest.
    for (int j = 0; j <= 7; ++j)
        for (int n = 1; n < 10000; ++n) {
            const double value = n / std::pow(10.0, j);
            ASSERT_TRUE(around(value)) << n << "e-" << j;
        }
    const double edges[] = {
        1e-3, 1e-2, 1e-1, 1e15, 1e14, 0x1p-10, 0x1p-9, 0.5, 1.0, 2.0, 0x1p49, 0x1p50,
        // Whole numbers and powers of two, which to_chars writes.
        3.0, 10.0, 1000.0, 100000.0, 999999999999999.0, 4503599627370495.0, 4503599627370495.5,
        // A tie between the two nearest one-decimal numbers (the gap is 1/8).
        562949953421312.25, 562949953421312.75, 562949953421312.375, 999999999999999.875, 0.1 + 0.2,
        1.0 / 3.0, 2.0 / 3.0, 0.0, 5e-324, 2.2250738585072014e-308,
        std::numeric_limits<double>::max(), 1e300, 1e-300};
    for (const double edge : edges)
        ASSERT_TRUE(around(edge)) << std::hexfloat << edge;
    // A buffer that to_chars finds too short is its to write.
    std::array<char, 8> small;
    EXPECT_EQ(WriteShortest(small.data(), small.data() + small.size(), 5.2013770176744485),
              std::to_chars(small.data(), small.data() + small.size(), 5.2013770176744485).ptr);
}

TEST(FormatFixed2, CorrectlyRoundedFromTheBinaryValue) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {6.27, "6.27"},   {0.0, "0.00"},
        {-0.0, "-0.00"},  {1.996, "2.00"},
        {0.125, "0.12"},                   // exact ties go to even
        {0.375, "0.38"},  {1.005, "1.00"}, // the double is just below 1.005
        {0.015, "0.01"},                   // likewise
        {-1.5, "-1.50"},  {123456789.125, "123456789.12"},
        {5e-324, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed2(c.value), c.text) << c.value;
    const std::string largest = FormatFixed2(std::numeric_limits<double>::max());
    EXPECT_EQ(largest.size(), 309u + 3u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(largest.substr(largest.size() - 3), ".00");
    EXPECT_EQ(FormatFixed2(-std::numeric_limits<double>::max()).size(), 309u + 4u);
}

// The ratio in a page's tooltip: four decimals, and the tiny negative ratio
// of a consistent matrix shows its sign.
TEST(FormatFixed, FourDecimalsAndTheBoundsOfThePrecision) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.10550733282383187, 4, "0.1055"},
        {0.00005, 4, "0.0001"}, // just above 0.00005
        {0.00015, 4, "0.0001"}, // just below
        {-0x1.70273ec19efb8p-54, 4, "-0.0000"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.1, 17, "0.10000000000000001"},
        {0.1, 40, "0.10000000000000001"},
        {0.5, -3, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

} // namespace
