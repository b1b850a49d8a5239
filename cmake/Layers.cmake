# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers and which layers each one may include, lowest first. Every
# include of another layer is spelled "<folder>/<file>", so reading those
# lines is enough to see the direction of every dependency; an include that
# points up (or sideways, outside this table) stops the configure step with
# the file and the line named. The targets' links follow the same table.
#
#   engine      the computation, standard library only
#   grading     the class work both fronts share, on the engine
#   cli         ostrel-cli, on the grading core
#   framework   the dialog framework on Qt, on the engine's number text
#   picture     the picture loader, on the framework
#   res         the resource data, in the framework's template vocabulary
#   appobject   the application object: the model and the start-up picture
#   dialogs     the program's windows (judgements files through the core)
#   desktop     new windows in plain Qt over the grading core (the class window)
#   app         the program: InitInstance, the splash, theApp, main()
#
# Qt is the framework's and the desktop windows': a Qt header anywhere else
# fails as well, and
# so does an include that climbs out of its folder ("../cli/CliCore.h"),
# which would hide the layer it reaches. The argument parser is the command
# line's alone.
#
# ostrel_check_links, called once every target is defined, holds each
# layer's targets to the same table: a target may link the targets of its
# own layer and of the layers it may include, Qt only in the framework and
# desktop, and CLI11 only in cli.
#
# Also a script: cmake -DOSTREL_LAYERS_ROOT=<source tree> -P Layers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(OSTREL_LAYERS engine grading cli framework picture res appobject dialogs desktop app)
# The layers that may include and link Qt.
set(OSTREL_QT_LAYERS framework desktop)
set(OSTREL_LAYER_engine_MAY_INCLUDE "")
set(OSTREL_LAYER_grading_MAY_INCLUDE engine)
set(OSTREL_LAYER_cli_MAY_INCLUDE grading engine)
set(OSTREL_LAYER_framework_MAY_INCLUDE engine)
set(OSTREL_LAYER_picture_MAY_INCLUDE framework engine)
set(OSTREL_LAYER_res_MAY_INCLUDE framework engine)
set(OSTREL_LAYER_appobject_MAY_INCLUDE picture framework engine)
set(OSTREL_LAYER_dialogs_MAY_INCLUDE appobject res picture framework grading engine)
set(OSTREL_LAYER_desktop_MAY_INCLUDE grading engine)
set(OSTREL_LAYER_app_MAY_INCLUDE desktop dialogs appobject res picture framework grading engine)

function(ostrel_check_layers root)
  set(_wrong "")
  foreach(layer IN LISTS OSTREL_LAYERS)
    if(NOT IS_DIRECTORY ${root}/${layer})
      continue()
    endif()
    file(GLOB_RECURSE _sources ${root}/${layer}/*.h ${root}/${layer}/*.cpp)
    list(SORT _sources)
    foreach(src IN LISTS _sources)
      file(STRINGS ${src} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line IN LISTS _includes)
        if(line MATCHES "#[ \t]*include[ \t]*[\"<]([A-Za-z0-9_]+)/")
          set(_to ${CMAKE_MATCH_1})
          if(_to IN_LIST OSTREL_LAYERS AND NOT _to STREQUAL layer
             AND NOT _to IN_LIST OSTREL_LAYER_${layer}_MAY_INCLUDE)
            file(RELATIVE_PATH _rel ${root} ${src})
            string(STRIP "${line}" line)
            list(JOIN OSTREL_LAYER_${layer}_MAY_INCLUDE ", " _allowed)
            list(APPEND _wrong "${_rel}: ${line} (${layer} may include: ${_allowed})")
          endif()
        endif()
        if(line MATCHES "#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
          file(RELATIVE_PATH _rel ${root} ${src})
          string(STRIP "${line}" line)
          list(APPEND _wrong "${_rel}: ${line} (an include names its layer as \"<folder>/<file>\", never through \"..\")")
        endif()
        if(line MATCHES "#[ \t]*include[ \t]*<CLI/" AND NOT layer STREQUAL "cli")
          file(RELATIVE_PATH _rel ${root} ${src})
          string(STRIP "${line}" line)
          list(APPEND _wrong "${_rel}: ${line} (CLI11 is included by cli/ only)")
        endif()
        if(NOT layer IN_LIST OSTREL_QT_LAYERS AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)[/>]")
          file(RELATIVE_PATH _rel ${root} ${src})
          string(STRIP "${line}" line)
          list(APPEND _wrong "${_rel}: ${line} (Qt is included by framework/ and desktop/ only)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(_wrong)
    list(JOIN _wrong "\n  " _text)
    message(FATAL_ERROR "An include goes against the layers (cmake/Layers.cmake):\n  ${_text}")
  endif()
endfunction()

# The layer of a target defined under `root`, or "" for one outside every
# layer (tests, benchmarks, imported libraries).
function(_ostrel_layer_of_dir root dir out)
  set(${out} "" PARENT_SCOPE)
  file(RELATIVE_PATH _rel ${root} ${dir})
  if(_rel MATCHES "^([A-Za-z0-9_]+)")
    if(CMAKE_MATCH_1 IN_LIST OSTREL_LAYERS)
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(_ostrel_targets_of dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS _subdirs)
    _ostrel_targets_of(${sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(ostrel_check_links root)
  set(_wrong "")
  foreach(layer IN LISTS OSTREL_LAYERS)
    if(NOT IS_DIRECTORY ${root}/${layer})
      continue()
    endif()
    get_property(_known DIRECTORY ${root} PROPERTY SUBDIRECTORIES)
    if(NOT "${root}/${layer}" IN_LIST _known)
      continue()
    endif()
    _ostrel_targets_of(${root}/${layer} _targets)
    foreach(target IN LISTS _targets)
      get_target_property(_links ${target} LINK_LIBRARIES)
      get_target_property(_ilinks ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS _links _ilinks)
        if(NOT link OR link MATCHES "^\\$<")
          continue()
        endif()
        if(link MATCHES "^Qt[0-9]*::" AND NOT layer IN_LIST OSTREL_QT_LAYERS)
          list(APPEND _wrong "${target} (${layer}/) links ${link} (Qt is linked by framework/ and desktop/ only)")
        elseif(link MATCHES "^CLI11::" AND NOT layer STREQUAL "cli")
          list(APPEND _wrong "${target} (${layer}/) links ${link} (CLI11 is linked by cli/ only)")
        elseif(TARGET ${link})
          get_target_property(_imported ${link} IMPORTED)
          if(_imported)
            continue()
          endif()
          get_target_property(_dir ${link} SOURCE_DIR)
          _ostrel_layer_of_dir(${root} ${_dir} _to)
          if(_to AND NOT _to STREQUAL layer AND NOT _to IN_LIST OSTREL_LAYER_${layer}_MAY_INCLUDE)
            list(JOIN OSTREL_LAYER_${layer}_MAY_INCLUDE ", " _allowed)
            list(APPEND _wrong "${target} (${layer}/) links ${link} (${_to}/; ${layer} may link: ${_allowed})")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(_wrong)
    list(JOIN _wrong "\n  " _text)
    message(FATAL_ERROR "A link goes against the layers (cmake/Layers.cmake):\n  ${_text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OSTREL_LAYERS_ROOT)
  ostrel_check_layers(${OSTREL_LAYERS_ROOT})
endif()
