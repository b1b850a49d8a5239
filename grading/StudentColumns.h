// The columns of a score sheet that say who a row is: the one list of
// labels that every front looks for, in the order a table shows them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Identifiers first, then names; each compared without surrounding blanks
// and, for the Latin labels, without regard to case.
inline constexpr std::array<std::string_view, 9> kStudentColumnLabels = {
    "学号", "工号", "ID", "Student ID", "SIS User ID", "Username", "姓名", "Name", "Student"};

// The indices of `header`'s student columns: at most one identifier (the
// first label of the list that the header has) and at most one name, in
// that order. Empty when the header has neither.
std::vector<std::size_t> FindStudentColumns(const std::vector<std::string>& header);
