#include "framework/CString.h"

#include "engine/NumberText.h"
#include "framework/Resources.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace {

struct Conversion {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
};

void Pad(std::string& out, std::string_view body, const Conversion& conv, bool numeric) {
    const int fill = conv.width - static_cast<int>(body.size());
    if (fill <= 0) {
        out += body;
        return;
    }
    if (conv.left) {
        out += body;
        out.append(static_cast<std::size_t>(fill), ' ');
    } else if (conv.zero && numeric) {
        // Zeros go after the sign.
        std::size_t signLength = (!body.empty() && body[0] == '-') ? 1 : 0;
        out += body.substr(0, signLength);
        out.append(static_cast<std::size_t>(fill), '0');
        out += body.substr(signLength);
    } else {
        out.append(static_cast<std::size_t>(fill), ' ');
        out += body;
    }
}

std::string Digits(std::uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[32];
    int n = 0;
    do {
        buffer[n++] = digits[value % base];
        value /= base;
    } while (value != 0);
    std::string text;
    while (n > 0)
        text += buffer[--n];
    return text;
}

} // namespace

void CString::Format(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* start = p++;
        Conversion conv;
        for (;; ++p) {
            if (*p == '-')
                conv.left = true;
            else if (*p == '0')
                conv.zero = true;
            else if (*p != '+' && *p != ' ' && *p != '#')
                break;
        }
        if (*p == '*') {
            conv.width = va_arg(args, int);
            if (conv.width < 0) {
                conv.left = true;
                conv.width = -conv.width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                conv.width = conv.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            conv.precision = 0;
            if (*p == '*') {
                conv.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    conv.precision = conv.precision * 10 + (*p++ - '0');
            }
        }
        int longs = 0;
        bool half = false;
        bool size = false;
        for (;; ++p) {
            if (*p == 'l')
                ++longs;
            else if (*p == 'h')
                half = true;
            else if (*p == 'z')
                size = true;
            else
                break;
        }
        switch (*p) {
        case 'd':
        case 'i': {
            long long v = size         ? static_cast<long long>(va_arg(args, std::intptr_t))
                          : longs >= 2 ? va_arg(args, long long)
                          : longs == 1 ? va_arg(args, long)
                                       : va_arg(args, int);
            if (half)
                v = static_cast<short>(v);
            const std::uint64_t magnitude =
                v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            // The sign goes in first and the digits are appended: GCC 12 at
            // -O3 warns falsely (-Wrestrict) on a literal prepended to a
            // temporary string.
            std::string text(v < 0 ? 1 : 0, '-');
            text += Digits(magnitude, 10, false);
            Pad(out, text, conv, true);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long v = size         ? va_arg(args, std::size_t)
                                   : longs >= 2 ? va_arg(args, unsigned long long)
                                   : longs == 1 ? va_arg(args, unsigned long)
                                                : va_arg(args, unsigned int);
            if (half)
                v = static_cast<unsigned short>(v);
            Pad(out, Digits(v, *p == 'u' ? 10 : 16, *p == 'X'), conv, true);
            break;
        }
        case 'c':
            Pad(out, std::string(1, static_cast<char>(va_arg(args, int))), conv, false);
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            std::string_view text = s ? std::string_view(s) : std::string_view("(null)");
            if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision))
                text = text.substr(0, static_cast<std::size_t>(conv.precision));
            Pad(out, text, conv, false);
            break;
        }
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E':
            Pad(out, FormatNumber(va_arg(args, double)), conv, true);
            break;
        case '%':
            out += '%';
            break;
        default:
            // Unknown conversion: keep it as written.
            out.append(start, static_cast<std::size_t>(p - start) + (*p ? 1 : 0));
            if (!*p)
                --p;
            break;
        }
    }
    va_end(args);
    m_text = std::move(out);
}

BOOL CString::LoadString(UINT id) {
    const StringResource* s = AfxFindString(id);
    m_text = (s && s->text) ? s->text : "";
    return m_text.empty() ? FALSE : TRUE;
}
