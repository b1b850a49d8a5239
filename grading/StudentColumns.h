// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The columns that name a student: the one list of ID and name headers the
// sheets of Chinese school systems and of learning platforms use, and where
// they stand in a header. The graded sheet's readers, the report's class
// list and the windows all look them up here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// In order of preference: the first label a header holds wins.
inline constexpr std::array<std::string_view, 6> kStudentIdLabels = {
    "学号", "工号", "ID", "Student ID", "SIS User ID", "Username"};
inline constexpr std::array<std::string_view, 3> kStudentNameLabels = {"姓名", "Name", "Student"};

struct StudentColumns {
    std::optional<std::size_t> id;   // the index of the ID column
    std::optional<std::size_t> name; // the index of the name column
};

// The ID and name columns of `header`. A header matches a label when they
// are equal once blanks around the header are dropped, ASCII letters
// compared without case ("student id" is "Student ID").
StudentColumns FindStudentColumns(std::span<const std::string> header);
StudentColumns FindStudentColumns(std::span<const std::string_view> header);
