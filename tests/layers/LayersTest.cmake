# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.25)
# Runs the layer check on the real tree and on small planted trees.

function(run_check root out_result out_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DOSTREL_LAYERS_ROOT=${root} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_check(${SOURCE} result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the source tree fails its own layer check:\n${text}")
endif()

# Each case: the file planted, its text, and whether the check must fail.
set(cases
  "engine/Up.cpp|#include \"framework/Wnd.h\"|fail"
  "picture/Sideways.cpp|#include \"res/resource.h\"|fail"
  "appobject/Up.h|  #  include \"dialogs/CriteriaDlg.h\"|fail"
  "dialogs/Up.cpp|#include \"app/SplashDlg.h\"|fail"
  "cli/Gui.cpp|#include \"framework/CString.h\"|fail"
  "dialogs/Qt.cpp|#include <QWidget>|fail"
  "dialogs/Climb.cpp|#include \"../cli/CliCore.h\"|fail"
  "grading/Climb.h|#include \"../engine/Score.h\"|fail"
  "grading/Parser.cpp|#include <CLI/CLI.hpp>|fail"
  "grading/Up.cpp|#include \"cli/RunCli.h\"|fail"
  "cli/Down.cpp|#include \"grading/Grader.h\"|pass"
  "dialogs/Core.cpp|#include \"grading/Judgements.h\"|pass"
  "app/Down.cpp|#include \"dialogs/CriteriaDlg.h\"|pass"
  "dialogs/Down.cpp|#include \"appobject/EvalApp.h\"|pass"
  "framework/Qt.cpp|#include <QWidget>|pass"
  "desktop/Qt.cpp|#include <QWidget>|pass"
  "desktop/Core.cpp|#include \"grading/Grader.h\"|pass"
  "desktop/Pages.cpp|#include \"framework/Wnd.h\"|fail"
  "desktop/Up.cpp|#include \"app/SplashDlg.h\"|fail"
  "grading/Window.cpp|#include \"desktop/ClassWindow.h\"|fail"
  "app/Class.cpp|#include \"desktop/ClassWindow.h\"|pass"
  "engine/Std.cpp|#include <vector>|pass"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/${file} "// planted\n${line}\n")
  run_check(${WORK} result text)
  if(expected STREQUAL "fail")
    if(result EQUAL 0)
      message(FATAL_ERROR "${file} with '${line}' passed the layer check")
    endif()
    if(NOT text MATCHES "${file}")
      message(FATAL_ERROR "the check failed on ${file} but did not name it:\n${text}")
    endif()
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "${file} with '${line}' failed the layer check:\n${text}")
  endif()
endforeach()

# Links: a planted project of two layers whose targets link as each case
# says, configured with the check run at its end.
set(link_cases
  "engine|ostrel_framework|fail"
  "grading|CLI11::CLI11|fail"
  "dialogs|Qt6::Widgets|fail"
  "framework|Qt6::Widgets|pass"
  "desktop|Qt6::Widgets|pass"
  "framework|ostrel_engine|pass"
  "engine|m|pass"
)
foreach(case IN LISTS link_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 layer)
  list(GET parts 1 link)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/src/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(planted NONE)\ninclude(${CHECK})\n"
    "add_subdirectory(engine)\nadd_subdirectory(framework)\n"
    "if(NOT \"${layer}\" MATCHES \"^(engine|framework)$\")\n  add_subdirectory(${layer})\nendif()\n"
    "ostrel_check_links(\${CMAKE_SOURCE_DIR})\n")
  foreach(dir engine framework ${layer})
    if(NOT EXISTS ${WORK}/src/${dir}/CMakeLists.txt)
      file(WRITE ${WORK}/src/${dir}/CMakeLists.txt "add_library(ostrel_${dir} INTERFACE)\n")
    endif()
  endforeach()
  file(APPEND ${WORK}/src/${layer}/CMakeLists.txt
    "target_link_libraries(ostrel_${layer} INTERFACE ${link})\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(expected STREQUAL "fail")
    if(result EQUAL 0)
      message(FATAL_ERROR "ostrel_${layer} linking ${link} passed the layer check")
    endif()
    if(NOT text MATCHES "ostrel_${layer} \\(${layer}/\\) links ${link}")
      message(FATAL_ERROR "the check failed on ostrel_${layer} but did not name it:\n${text}")
    endif()
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "ostrel_${layer} linking ${link} failed the layer check:\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "layer check: the tree passes, every planted include and link is judged right")
