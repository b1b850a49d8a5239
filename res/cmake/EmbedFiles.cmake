# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a header that holds files as constant byte arrays, so that the
# program carries its icon images and needs no file lookup to show them.
#
#   cmake -DOUTPUT=<header> -DINPUTS="<name>=<file>|..." -P EmbedFiles.cmake
#
# Each <name> becomes `inline constexpr unsigned char <name>[]`.

if(NOT OUTPUT OR NOT INPUTS)
  message(FATAL_ERROR "EmbedFiles.cmake needs OUTPUT and INPUTS")
endif()

string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(text "// Generated from the image files in res/ at build time; do not edit.\n#pragma once\n\n")
foreach(pair IN LISTS INPUTS)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" len)
  if(len EQUAL 0)
    message(FATAL_ERROR "${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the single line into rows of 16 bytes to keep the compiler and any
  # reader of the generated file comfortable.
  # (CMake's regular expressions have no repeat counts.)
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 row)
  string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
  string(APPEND text "inline constexpr unsigned char ${name}[] = {\n    ${bytes}\n};\n\n")
endforeach()

# Only touch the header when its content changes, so nothing rebuilds for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
