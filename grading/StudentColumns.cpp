// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/StudentColumns.h"

#include "grading/MeasureColumns.h"

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLabel(std::string_view header, std::string_view label) {
    header = TrimBlanks(header);
    if (header.size() != label.size())
        return false;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (Lower(header[i]) != Lower(label[i]))
            return false;
    return true;
}

template <class Labels, class Header>
std::optional<std::size_t> FindFirst(const Labels& labels, const Header& header) {
    for (const std::string_view label : labels)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (SameLabel(header[i], label))
                return i;
    return std::nullopt;
}

template <class Header> StudentColumns Find(const Header& header) {
    return {FindFirst(kStudentIdLabels, header), FindFirst(kStudentNameLabels, header)};
}

} // namespace

StudentColumns FindStudentColumns(std::span<const std::string> header) {
    return Find(header);
}

StudentColumns FindStudentColumns(std::span<const std::string_view> header) {
    return Find(header);
}
