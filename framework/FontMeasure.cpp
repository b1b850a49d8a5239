#include "framework/FontMeasure.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct FontFile {
    std::string path;
    int index = 0;
    bool embeddedBitmaps = true;
};

int Be16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

std::vector<unsigned char> SfntTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
        return {};
    std::vector<unsigned char> table(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0)
        return {};
    return table;
}

// The toolkit shapes the letters, so pair kerning would move them; that is
// left to the toolkit to measure.
bool HasPairKerning(FT_Face face) {
    if (!SfntTable(face, FT_MAKE_TAG('k', 'e', 'r', 'n')).empty())
        return true;
    const std::vector<unsigned char> gpos = SfntTable(face, FT_MAKE_TAG('G', 'P', 'O', 'S'));
    if (gpos.size() < 10)
        return false;
    const size_t list = static_cast<size_t>(Be16(&gpos[6]));
    if (list + 2 > gpos.size())
        return true; // unreadable: do not guess
    const size_t count = static_cast<size_t>(Be16(&gpos[list]));
    for (size_t i = 0; i < count; ++i) {
        const size_t record = list + 2 + 6 * i;
        if (record + 6 > gpos.size())
            return true;
        if (std::memcmp(&gpos[record], "kern", 4) == 0)
            return true;
    }
    return false;
}

// The line metrics of the embedded bitmap strike drawn at exactly `pixels`,
// in whole pixels; the toolkit takes a strike's ascent and descent over the
// outline's when the face has one at the size asked for.
std::optional<std::pair<int, int>> StrikeLineMetrics(FT_Face face, int pixels) {
    const std::vector<unsigned char> eblc = SfntTable(face, FT_MAKE_TAG('E', 'B', 'L', 'C'));
    if (eblc.size() < 8)
        return std::nullopt;
    const uint32_t count = (uint32_t{eblc[4]} << 24) | (uint32_t{eblc[5]} << 16) |
                           (uint32_t{eblc[6]} << 8) | uint32_t{eblc[7]};
    for (uint32_t i = 0; i < count; ++i) {
        const size_t record = 8 + 48 * static_cast<size_t>(i);
        if (record + 48 > eblc.size())
            break;
        const unsigned char* r = &eblc[record];
        if (r[44] == pixels && r[45] == pixels)
            return std::pair{static_cast<int>(static_cast<signed char>(r[16])),
                             -static_cast<int>(static_cast<signed char>(r[17]))};
    }
    return std::nullopt;
}

// A font-unit figure at `pixels`, in 64ths of a pixel, rounded to nearest.
long Scaled64(long units, int pixels, int unitsPerEm) {
    const long numerator = units * pixels * 64 * 2;
    const long denominator = 2L * unitsPerEm;
    return numerator >= 0 ? (numerator + unitsPerEm) / denominator
                          : -((-numerator + unitsPerEm) / denominator);
}

long Round64(long value) {
    return (value + 32) >> 6;
}

// The toolkit takes the hint style from the X server's Xft settings instead
// of from fontconfig on these desktops, and those cannot be read before it
// connects.
bool DesktopOverridesHinting() {
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
        const char* value = std::getenv(name);
        if (!value)
            continue;
        std::string lower(value);
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower.find("gnome") != std::string::npos || lower.find("unity") != std::string::npos)
            return true;
    }
    const char* gnome = std::getenv("GNOME_DESKTOP_SESSION_ID");
    return gnome && *gnome;
}

// The face fontconfig gives the toolkit for `family` at `pixels`, normal
// weight and style, with the settings it will draw it with; nothing when
// those settings make the toolkit measure with hinted advances.
std::optional<FontFile> MatchFace(const char* family, int pixels) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    std::optional<FontFile> found;
    FcChar8* file = nullptr;
    FcBool hinting = FcTrue;
    FcBool scalable = FcFalse;
    int hintStyle = FC_HINT_SLIGHT;
    FcPatternGetBool(match, FC_HINTING, 0, &hinting);
    FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
    FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
    // Slight hinting keeps the outlines' own advances, which is what is
    // summed below; medium and full hinting round each letter's advance.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file && hinting &&
        hintStyle == FC_HINT_SLIGHT && scalable) {
        FontFile face;
        face.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
        FcBool bitmaps = FcTrue;
        if (FcPatternGetBool(match, FC_EMBEDDED_BITMAP, 0, &bitmaps) == FcResultMatch)
            face.embeddedBitmaps = bitmaps;
        found = std::move(face);
    }
    FcPatternDestroy(match);
    return found;
}

std::optional<DialogBaseUnits> Measure(FT_Face face, const FontFile& file, int pixels) {
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
        HasPairKerning(face))
        return std::nullopt;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return std::nullopt;

    // The unhinted advance of each letter in 64ths of a pixel, as the
    // toolkit keeps it, summed before rounding.
    long advance = 0;
    for (const char* c = kLetters; *c; ++c) {
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(*c));
        FT_Fixed linear = 0;
        if (glyph == 0 || FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &linear) != 0)
            return std::nullopt; // the toolkit would take the letter from another face
        advance += static_cast<long>(linear >> 10);
    }

    long ascent = 0;  // 64ths of a pixel
    long descent = 0; // 64ths of a pixel, positive below the baseline
    const bool hasBitmaps = !SfntTable(face, FT_MAKE_TAG('E', 'B', 'L', 'C')).empty();
    if (!SfntTable(face, FT_MAKE_TAG('C', 'B', 'L', 'C')).empty() ||
        !SfntTable(face, FT_MAKE_TAG('b', 'd', 'a', 't')).empty())
        return std::nullopt; // colour or Apple bitmaps are scaled by the toolkit
    if (hasBitmaps) {
        if (!file.embeddedBitmaps)
            return std::nullopt;
        if (const auto strike = StrikeLineMetrics(face, pixels)) {
            ascent = 64L * strike->first;
            descent = 64L * strike->second;
        } else {
            ascent = face->size->metrics.ascender;
            descent = -face->size->metrics.descender;
        }
    } else {
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (!hhea || (hhea->Ascender == 0 && hhea->Descender == 0))
            return std::nullopt;
        // Typographic metrics asked for by the face, or Windows metrics other
        // than the horizontal header's: the toolkit's choice between them is
        // not reproduced here.
        const bool winDiffers =
            os2 && (os2->usWinAscent != 0 || os2->usWinDescent != 0) &&
            (os2->usWinAscent != hhea->Ascender || os2->usWinDescent != -hhea->Descender);
        if (os2 && os2->version != 0xFFFF && ((os2->fsSelection & 0x80) != 0 || winDiffers))
            return std::nullopt;
        ascent = Scaled64(hhea->Ascender, pixels, face->units_per_EM);
        descent = Scaled64(-static_cast<long>(hhea->Descender), pixels, face->units_per_EM);
    }
    // The line height is ascent and descent, each rounded on its own.
    return AfxBaseUnitsFromMetrics(static_cast<int>(Round64(advance)),
                                   static_cast<int>(Round64(ascent) + Round64(descent)));
}

// The faces and sizes the first windows ask for: the splash's 10 points and
// every dialog's 9.
constexpr char kStartupFace[] = "宋体";
struct StartupEntry {
    int pointSize;
    std::optional<DialogBaseUnits> units;
};
std::array<StartupEntry, 2> g_startup = {{{9, std::nullopt}, {10, std::nullopt}}};
std::atomic<bool> g_startupReady{false};

} // namespace

std::optional<DialogBaseUnits> afx::MeasureBaseUnitsDirect(const char* family, int pointSize) {
    if (!family || !*family || pointSize <= 0 || DesktopOverridesHinting())
        return std::nullopt;
    const int pixels = AfxFontPixelSize(pointSize);
    const std::optional<FontFile> file = MatchFace(family, pixels);
    if (!file)
        return std::nullopt;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return std::nullopt;
    std::optional<DialogBaseUnits> units;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file->path.c_str(), file->index, &face) == 0) {
        units = Measure(face, *file, pixels);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return units;
}

void afx::MeasureStartupFonts() {
    for (StartupEntry& entry : g_startup)
        entry.units = MeasureBaseUnitsDirect(kStartupFace, entry.pointSize);
    g_startupReady.store(true, std::memory_order_release);
}

std::optional<DialogBaseUnits> afx::StartupBaseUnits(const char* face, int pointSize) {
    if (!face || std::string_view(face) != kStartupFace ||
        !g_startupReady.load(std::memory_order_acquire))
        return std::nullopt;
    for (const StartupEntry& entry : g_startup) {
        if (entry.pointSize == pointSize)
            return entry.units;
    }
    return std::nullopt;
}
