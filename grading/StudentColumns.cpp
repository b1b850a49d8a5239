#include "grading/StudentColumns.h"

#include <optional>

namespace {

constexpr std::size_t kFirstNameLabel = 6; // 姓名: the labels from here on are names

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameLabel(std::string_view field, std::string_view label) {
    if (field.size() != label.size())
        return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char a = field[i];
        char b = label[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The first column named by the earliest of labels [from, to).
std::optional<std::size_t> FindFirst(const std::vector<std::string>& header, std::size_t from,
                                     std::size_t to) {
    for (std::size_t l = from; l < to; ++l)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (SameLabel(Trimmed(header[i]), kStudentColumnLabels[l]))
                return i;
    return std::nullopt;
}

} // namespace

std::vector<std::size_t> FindStudentColumns(const std::vector<std::string>& header) {
    std::vector<std::size_t> columns;
    if (const auto id = FindFirst(header, 0, kFirstNameLabel))
        columns.push_back(*id);
    if (const auto name = FindFirst(header, kFirstNameLabel, kStudentColumnLabels.size()))
        if (columns.empty() || columns.front() != *name)
            columns.push_back(*name);
    return columns;
}
