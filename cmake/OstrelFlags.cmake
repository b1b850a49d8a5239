# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiler flags shared by every target, and the check that keeps them there.
#
# Results must be the same to the last bit on every machine, so every
# floating-point operation has to be one IEEE double operation in source
# order: no multiply-add contraction (GCC contracts by default even in ISO
# mode when the target has FMA) and never fast-math.

set(OSTREL_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wpedantic ${OSTREL_FLOAT_FLAGS})

# Warnings fail the developers' builds (the presets turn this on), never a
# packager's or a user's plain build with another compiler or other flags.
if(OSTREL_WERROR)
  add_compile_options(-Werror)
endif()

if(OSTREL_SANITIZE)
  set(_ostrel_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_ostrel_san})
  add_link_options(${_ostrel_san})
endif()

# The threads of the parallel grading under ThreadSanitizer: only its tests
# are built this way (scripts/checks/tsan).
if(OSTREL_TSAN)
  set(_ostrel_tsan -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_ostrel_tsan})
  add_link_options(${_ostrel_tsan})
endif()

function(_ostrel_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _ostrel_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Fails the configuration when a compiled target lacks the float flags or
# carries fast-math anywhere in its options or in the global flags.
function(ostrel_check_float_flags)
  foreach(var CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_DEBUG CMAKE_CXX_FLAGS_RELEASE
              CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_MINSIZEREL)
    if("${${var}}" MATCHES "fast-math|-Ofast|fp-contract=(fast|on)")
      message(FATAL_ERROR "${var} must not change floating-point semantics: ${${var}}")
    endif()
  endforeach()
  _ostrel_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      get_target_property(opts ${t} COMPILE_OPTIONS)
      if(NOT opts)
        set(opts "")
      endif()
      if(NOT "-ffp-contract=off" IN_LIST opts)
        message(FATAL_ERROR "target ${t} is built without -ffp-contract=off")
      endif()
      string(JOIN " " joined ${opts})
      if(joined MATCHES "-ffast-math|-Ofast|-ffp-contract=(fast|on)")
        message(FATAL_ERROR "target ${t} changes floating-point semantics: ${joined}")
      endif()
    endif()
  endforeach()
endfunction()
