// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet decoder on any bytes: the first byte chooses the encoding asked
// for (found from the input, or forced), the rest is the file. Whatever they
// are, what comes out is well-formed UTF-8, a UTF-8 input read as UTF-8
// without a word comes out as it went in, less its byte-order mark, and only
// a zip is refused outright.
#include "grading/Decode.h"
#include "grading/InputError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("DecodeFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr SheetEncoding kAsked[] = {SheetEncoding::Detect, SheetEncoding::Utf8,
                                               SheetEncoding::Gb18030, SheetEncoding::Utf16Le,
                                               SheetEncoding::Utf16Be};
    const SheetEncoding asked = kAsked[data[0] % 5];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    // The decoder reads a file descriptor: one in memory.
    const int fd = memfd_create("decode-fuzz", MFD_CLOEXEC);
    if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        lseek(fd, 0, SEEK_SET) != 0)
        Fault("no memory file");
    std::string out;
    std::string raw;
    {
        CTextDecoder decoder(fd, "fuzz", asked);
        decoder.OnBlockRead([&](std::string_view block) { raw.append(block); });
        try {
            for (std::string_view block = decoder.Next(); !block.empty(); block = decoder.Next())
                out.append(block);
        } catch (const CInputError&) {
            // The one refusal: a zip, which is a workbook given as text.
            if (!input.starts_with("PK\x03\x04"))
                Fault("a memory file failed to read");
            close(fd);
            return 0;
        }
        bool cutOff = false;
        if (ValidUtf8Prefix(out, cutOff) != out.size())
            Fault("the output is not well-formed UTF-8");
        if (decoder.Problem().empty() && decoder.Encoding() == SheetEncoding::Utf8) {
            const std::size_t bom = decoder.HadBom() ? 3 : 0;
            if (input.substr(bom) != out)
                Fault("UTF-8 did not pass through unchanged");
        }
        if (decoder.Problem().empty() && raw != input)
            Fault("the blocks seen are not the file");
    }
    close(fd);
    return 0;
}
