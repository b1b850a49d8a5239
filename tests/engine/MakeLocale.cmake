# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Generates de_DE.UTF-8 into OUT with LOCALEDEF. localedef exits with 1 when
# it only warned (the source data has a few), so success is judged by the
# compiled locale being there.
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${OUT}/de_DE.UTF-8
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log)
if(rc GREATER 1 OR NOT EXISTS ${OUT}/de_DE.UTF-8/LC_NUMERIC)
  message(FATAL_ERROR "localedef failed (${rc}): ${log}")
endif()
