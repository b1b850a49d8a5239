// The columns of a score sheet that say who a row is: the first header field
// that is one of the known ID names, and the first that is one of the known
// name names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 6> kIdColumns = {
    "学号", "工号", "ID", "Student ID", "SIS User ID", "Username"};
inline constexpr std::array<std::string_view, 3> kNameColumns = {"姓名", "Name", "Student"};

struct StudentColumns {
    std::optional<std::size_t> id;
    std::optional<std::size_t> name;
};

// The earliest of the names in `names` to appear in `header` wins, so a
// sheet with both 学号 and Username names its students by 学号.
template <class Header> StudentColumns FindStudentColumns(const Header& header) {
    const auto find = [&](std::span<const std::string_view> names) -> std::optional<std::size_t> {
        for (const std::string_view wanted : names)
            for (std::size_t i = 0; i < header.size(); ++i)
                if (std::string_view(header[i]) == wanted)
                    return i;
        return std::nullopt;
    };
    return {find(kIdColumns), find(kNameColumns)};
}
