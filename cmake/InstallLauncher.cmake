# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (install(SCRIPT) in app/): writes the launcher
# entry for the prefix in effect at install time, not the one configured, so
# that `cmake --install build --prefix ~/.local` gives an entry that starts
# the program it installed. file(INSTALL) puts it under DESTDIR when one is
# set, while the paths inside stay the prefix's: a package's entry names
# /usr, not its staging folder.
#
# Set by the install(CODE) before this script: OSTREL_LAUNCHER_TEMPLATE,
# OSTREL_LAUNCHER_BINDIR, OSTREL_LAUNCHER_DATADIR (as configured, relative to
# the prefix unless absolute), OSTREL_LAUNCHER_WORK (a scratch folder).
foreach(kind BINDIR DATADIR)
  set(_dir "${OSTREL_LAUNCHER_${kind}}")
  if(NOT IS_ABSOLUTE "${_dir}")
    set(_dir "${CMAKE_INSTALL_PREFIX}/${_dir}")
  endif()
  # A relative --prefix installs below the current folder; the entry needs
  # the absolute path of that.
  if(NOT IS_ABSOLUTE "${_dir}")
    cmake_path(ABSOLUTE_PATH _dir BASE_DIRECTORY "$ENV{PWD}")
  endif()
  cmake_path(NORMAL_PATH _dir)
  string(REGEX REPLACE "(.)/$" "\\1" _dir "${_dir}")
  set(_ostrel_${kind} "${_dir}")
endforeach()

# A folder such as "/home/Wang Li/.local" is written as the entry format
# wants it: Exec= quoted, with its reserved characters escaped and % doubled,
# and both values with the backslash escaped as every string value has it.
set(_exec "${_ostrel_BINDIR}/ostrel")
if(_exec MATCHES "[^-A-Za-z0-9_./+@,:]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" _exec "${_exec}")
  string(REPLACE "%" "%%" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
string(REPLACE "\\" "\\\\" OSTREL_DESKTOP_EXEC "${_exec}")
string(REPLACE "\\" "\\\\" OSTREL_DESKTOP_PATH "${_ostrel_DATADIR}/ostrel")
file(MAKE_DIRECTORY "${OSTREL_LAUNCHER_WORK}")
configure_file("${OSTREL_LAUNCHER_TEMPLATE}" "${OSTREL_LAUNCHER_WORK}/ostrel.desktop" @ONLY)
file(INSTALL DESTINATION "${_ostrel_DATADIR}/applications" TYPE FILE
     FILES "${OSTREL_LAUNCHER_WORK}/ostrel.desktop")
