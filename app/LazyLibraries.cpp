// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window program reads and writes workbooks, and takes a report's
// checksums, only when a teacher grades a class in the class window; and
// libzip and libxlsxwriter each bring libcrypto along, whose relocations
// alone cost every start about 1.5 MiB before the first page is shown, as
// libgsf (for .xls) brings GObject, GIO and libxml2. So the program is not
// linked with them (nor with nettle): these definitions stand in for the
// calls the grading core makes and load the library at the first of them.
// ostrel-cli and the tests link them all as usual.
// A call the core starts making and these lists lack is an undefined symbol
// at link time, never a silent fault.
#include "grading/InputError.h"

#include <dlfcn.h>
#include <glib-object.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <nettle/sha2.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <string>

namespace {

void* Load(const char* soname, const char* what) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        throw CInputError(std::string("cannot load ") + soname + ", which " + what + ": " +
                          (why != nullptr ? why : "unknown error"));
    }
    return handle;
}

void* Libzip() {
    static void* const handle = Load(OSTREL_LIBZIP_SONAME, "reads workbooks");
    return handle;
}

void* Libnettle() {
    static void* const handle = Load(OSTREL_NETTLE_SONAME, "takes checksums");
    return handle;
}

// GLib's own calls the reader makes are looked up through libgsf, which
// brings GObject in.
void* Libgsf() {
    static void* const handle = Load(OSTREL_GSF_SONAME, "reads Excel 97-2003 workbooks");
    return handle;
}

void* Libxlsxwriter() {
    static void* const handle = Load(OSTREL_XLSXWRITER_SONAME, "writes workbooks");
    return handle;
}

template <typename F> F* Resolve(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        throw CInputError(std::string("a library of the class work has no ") + name);
    return reinterpret_cast<F*>(symbol);
}

} // namespace

// Each stand-in has the prototype the library's header declares, so a
// mismatch does not build.
#define OSTREL_LAZY(library, name, params, args)                                                   \
    extern "C" auto name params->decltype(::name args) {                                           \
        static auto* const real = Resolve<decltype(::name)>(library(), #name);                     \
        return real args;                                                                          \
    }

// clang-format off
OSTREL_LAZY(Libzip, zip_discard, (zip_t* a), (a))
OSTREL_LAZY(Libzip, zip_error_fini, (zip_error_t* a), (a))
OSTREL_LAZY(Libzip, zip_error_init, (zip_error_t* a), (a))
OSTREL_LAZY(Libzip, zip_error_init_with_code, (zip_error_t* a, int b), (a, b))
OSTREL_LAZY(Libzip, zip_error_strerror, (zip_error_t* a), (a))
OSTREL_LAZY(Libzip, zip_fclose, (zip_file_t* a), (a))
OSTREL_LAZY(Libzip, zip_fdopen, (int a, int b, int* c), (a, b, c))
OSTREL_LAZY(Libzip, zip_file_strerror, (zip_file_t* a), (a))
OSTREL_LAZY(Libzip, zip_fopen, (zip_t* a, const char* b, zip_flags_t c), (a, b, c))
OSTREL_LAZY(Libzip, zip_get_name, (zip_t* a, zip_uint64_t b, zip_flags_t c), (a, b, c))
OSTREL_LAZY(Libzip, zip_get_num_entries, (zip_t* a, zip_flags_t b), (a, b))
OSTREL_LAZY(Libzip, zip_fread, (zip_file_t* a, void* b, zip_uint64_t c), (a, b, c))
OSTREL_LAZY(Libzip, zip_name_locate, (zip_t* a, const char* b, zip_flags_t c), (a, b, c))
OSTREL_LAZY(Libzip, zip_open, (const char* a, int b, int* c), (a, b, c))
OSTREL_LAZY(Libzip, zip_open_from_source, (zip_source_t* a, int b, zip_error_t* c), (a, b, c))
OSTREL_LAZY(Libzip, zip_source_buffer_create, (const void* a, zip_uint64_t b, int c, zip_error_t* d), (a, b, c, d))
OSTREL_LAZY(Libzip, zip_source_free, (zip_source_t* a), (a))
OSTREL_LAZY(Libzip, zip_stat, (zip_t* a, const char* b, zip_flags_t c, zip_stat_t* d), (a, b, c, d))
OSTREL_LAZY(Libzip, zip_stat_init, (zip_stat_t* a), (a))
OSTREL_LAZY(Libzip, zip_strerror, (zip_t* a), (a))

OSTREL_LAZY(Libxlsxwriter, format_set_bold, (lxw_format* a), (a))
OSTREL_LAZY(Libxlsxwriter, format_set_num_format, (lxw_format* a, const char* b), (a, b))
OSTREL_LAZY(Libxlsxwriter, lxw_strerror, (lxw_error a), (a))
OSTREL_LAZY(Libxlsxwriter, lxw_workbook_free, (lxw_workbook* a), (a))
OSTREL_LAZY(Libxlsxwriter, workbook_add_format, (lxw_workbook* a), (a))
OSTREL_LAZY(Libxlsxwriter, workbook_add_worksheet, (lxw_workbook* a, const char* b), (a, b))
OSTREL_LAZY(Libxlsxwriter, workbook_close, (lxw_workbook* a), (a))
OSTREL_LAZY(Libxlsxwriter, workbook_new_opt, (const char* a, lxw_workbook_options* b), (a, b))
OSTREL_LAZY(Libxlsxwriter, worksheet_freeze_panes, (lxw_worksheet* a, lxw_row_t b, lxw_col_t c), (a, b, c))
OSTREL_LAZY(Libxlsxwriter, worksheet_write_boolean, (lxw_worksheet* a, lxw_row_t b, lxw_col_t c, int d, lxw_format* e), (a, b, c, d, e))
OSTREL_LAZY(Libxlsxwriter, worksheet_write_number, (lxw_worksheet* a, lxw_row_t b, lxw_col_t c, double d, lxw_format* e), (a, b, c, d, e))
OSTREL_LAZY(Libxlsxwriter, worksheet_write_string, (lxw_worksheet* a, lxw_row_t b, lxw_col_t c, const char* d, lxw_format* e), (a, b, c, d, e))

OSTREL_LAZY(Libnettle, nettle_sha256_init, (sha256_ctx* a), (a))
OSTREL_LAZY(Libnettle, nettle_sha256_update, (sha256_ctx* a, size_t b, const uint8_t* c), (a, b, c))
OSTREL_LAZY(Libnettle, nettle_sha256_digest, (sha256_ctx* a, size_t b, uint8_t* c), (a, b, c))

OSTREL_LAZY(Libgsf, g_error_free, (GError* a), (a))
OSTREL_LAZY(Libgsf, g_object_unref, (gpointer a), (a))
OSTREL_LAZY(Libgsf, gsf_infile_child_by_name, (GsfInfile* a, const char* b), (a, b))
OSTREL_LAZY(Libgsf, gsf_infile_msole_new, (GsfInput* a, GError** b), (a, b))
OSTREL_LAZY(Libgsf, gsf_input_memory_new, (const guint8* a, gsf_off_t b, gboolean c), (a, b, c))
OSTREL_LAZY(Libgsf, gsf_input_read, (GsfInput* a, size_t b, guint8* c), (a, b, c))
OSTREL_LAZY(Libgsf, gsf_input_remaining, (GsfInput* a), (a))
OSTREL_LAZY(Libgsf, gsf_input_seek, (GsfInput* a, gsf_off_t b, GSeekType c), (a, b, c))
OSTREL_LAZY(Libgsf, gsf_input_size, (GsfInput* a), (a))
OSTREL_LAZY(Libgsf, gsf_input_stdio_new, (const char* a, GError** b), (a, b))
OSTREL_LAZY(Libgsf, gsf_input_tell, (GsfInput* a), (a))
// clang-format on
