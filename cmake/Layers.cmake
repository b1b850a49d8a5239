# The layers and which layers each one may include, lowest first. Every
# include of another layer is spelled "<folder>/<file>", so reading those
# lines is enough to see the direction of every dependency; an include that
# points up (or sideways, outside this table) stops the configure step with
# the file and the line named. The targets' links follow the same table.
#
#   engine      the computation, standard library only
#   cli         ostrel-cli, on the engine
#   framework   the dialog framework on Qt, on the engine's number text
#   picture     the picture loader, on the framework
#   res         the resource data, in the framework's template vocabulary
#   appobject   the application object: the model and the start-up picture
#   dialogs     the program's windows
#   app         the program: InitInstance, the splash, theApp, main()
#
# Qt is the framework's alone: a Qt header anywhere else fails as well.
#
# Also a script: cmake -DOSTREL_LAYERS_ROOT=<source tree> -P Layers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(OSTREL_LAYERS engine cli framework picture res appobject dialogs app)
set(OSTREL_LAYER_engine_MAY_INCLUDE "")
set(OSTREL_LAYER_cli_MAY_INCLUDE engine)
set(OSTREL_LAYER_framework_MAY_INCLUDE engine)
set(OSTREL_LAYER_picture_MAY_INCLUDE framework engine)
set(OSTREL_LAYER_res_MAY_INCLUDE framework engine)
set(OSTREL_LAYER_appobject_MAY_INCLUDE picture framework engine)
set(OSTREL_LAYER_dialogs_MAY_INCLUDE appobject res picture framework engine)
set(OSTREL_LAYER_app_MAY_INCLUDE dialogs appobject res picture framework engine)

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
        if(NOT layer STREQUAL "framework" AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)[/>]")
          file(RELATIVE_PATH _rel ${root} ${src})
          string(STRIP "${line}" line)
          list(APPEND _wrong "${_rel}: ${line} (Qt is included by framework/ only)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(_wrong)
    list(JOIN _wrong "\n  " _text)
    message(FATAL_ERROR "An include goes against the layers (cmake/Layers.cmake):\n  ${_text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OSTREL_LAYERS_ROOT)
  ostrel_check_layers(${OSTREL_LAYERS_ROOT})
endif()
