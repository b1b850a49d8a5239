// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 of what was read, by Debian's nettle: the report names its inputs
// by their checksums.
#pragma once

#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CSha256 {
public:
    CSha256() { sha256_init(&m_context); }
    void Add(std::string_view data) {
        sha256_update(&m_context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    }
    // The digest in lower-case hexadecimal; the checksum starts anew after.
    std::string Hex() {
        std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
        sha256_digest(&m_context, digest.size(), digest.data());
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text;
        for (const std::uint8_t byte : digest) {
            text += kHex[byte >> 4];
            text += kHex[byte & 0xf];
        }
        return text;
    }

private:
    sha256_ctx m_context{};
};
