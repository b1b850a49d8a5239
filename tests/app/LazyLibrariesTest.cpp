// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window program loads the libraries only class work uses at their
// first use, not at its start: the stand-ins load each library on its
// first call and then work as the linked library does; the built program
// itself names none of them.
#include "grading/Sha256.h"
#include "grading/Workbook.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool Loaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

std::vector<std::string> Rows(const std::string& path) {
    auto sheet = OpenWorkbookSheet(path, "class.xlsx", SheetOptions{});
    std::vector<std::string> rows;
    CsvRow row;
    while (sheet->Next(row)) {
        std::string text;
        for (std::string_view field : row.fields)
            text += std::string(field) + "|";
        rows.push_back(text);
    }
    return rows;
}

// The libraries in one test, each checked before and after its first
// call, since a library once loaded stays loaded for the rest of the process.
TEST(LazyLibraries, EachLoadsAtItsFirstCallAndWorks) {
    ASSERT_FALSE(Loaded(OSTREL_LIBZIP_SONAME)) << "libzip is loaded before any workbook is read";
    ASSERT_FALSE(Loaded(OSTREL_XLSXWRITER_SONAME))
        << "libxlsxwriter is loaded before any is written";
    ASSERT_FALSE(Loaded(OSTREL_NETTLE_SONAME)) << "nettle is loaded before any checksum";
    ASSERT_FALSE(Loaded(OSTREL_GSF_SONAME)) << "libgsf is loaded before any .xls is read";

    CSha256 sha;
    sha.Add("abc");
    EXPECT_TRUE(Loaded(OSTREL_NETTLE_SONAME));
    EXPECT_FALSE(Loaded(OSTREL_LIBZIP_SONAME));
    EXPECT_EQ(sha.Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const std::vector<std::string> rows = Rows(OSTREL_LAZY_WORKBOOK);
    EXPECT_TRUE(Loaded(OSTREL_LIBZIP_SONAME));
    EXPECT_FALSE(Loaded(OSTREL_XLSXWRITER_SONAME));
    ASSERT_GT(rows.size(), 1u);

    std::string folder = testing::TempDir() + "lazy-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/written.xlsx";
    lxw_workbook_options options{};
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    ASSERT_NE(workbook, nullptr);
    EXPECT_TRUE(Loaded(OSTREL_XLSXWRITER_SONAME));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "成绩");
    worksheet_write_string(sheet, 0, 0, "学号", nullptr);
    worksheet_write_number(sheet, 1, 0, 7.5, nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    EXPECT_EQ(Rows(path), (std::vector<std::string>{"学号|", "7.5|"}));
    std::remove(path.c_str());
    rmdir(folder.c_str());

    // Bytes that are no compound file: libgsf, loaded now, says so in a
    // GError, which GLib's own call frees through the same stand-ins.
    static const guint8 kNotOle[] = "not an Excel 97-2003 workbook";
    GsfInput* input = gsf_input_memory_new(kNotOle, sizeof kNotOle, FALSE);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(Loaded(OSTREL_GSF_SONAME));
    GError* error = nullptr;
    EXPECT_EQ(gsf_infile_msole_new(input, &error), nullptr);
    ASSERT_NE(error, nullptr);
    g_error_free(error);
    g_object_unref(input);
}

TEST(LazyLibraries, TheProgramNamesNone) {
    const std::string command = "readelf -d '" OSTREL_PROGRAM "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::string dynamic;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        dynamic += buffer.data();
    ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find(OSTREL_LIBZIP_SONAME), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find(OSTREL_XLSXWRITER_SONAME), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find(OSTREL_NETTLE_SONAME), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find(OSTREL_GSF_SONAME), std::string::npos) << dynamic;
}

} // namespace
