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
  cmake_path(NORMAL_PATH _dir)
  string(REGEX REPLACE "(.)/$" "\\1" _dir "${_dir}")
  set(_ostrel_${kind} "${_dir}")
endforeach()

set(OSTREL_DESKTOP_EXEC "${_ostrel_BINDIR}/ostrel")
set(OSTREL_DESKTOP_PATH "${_ostrel_DATADIR}/ostrel")
# A desktop entry takes Exec= arguments quoted and Path= as is; a prefix with
# a space or a quote in it cannot be written to both safely.
if(OSTREL_DESKTOP_EXEC MATCHES "[ \t\"'\\\\`$%]")
  message(FATAL_ERROR "the launcher entry cannot name a program under ${CMAKE_INSTALL_PREFIX}: "
                      "use an install prefix without spaces, quotes or % $ ` \\")
endif()
file(MAKE_DIRECTORY "${OSTREL_LAUNCHER_WORK}")
configure_file("${OSTREL_LAUNCHER_TEMPLATE}" "${OSTREL_LAUNCHER_WORK}/ostrel.desktop" @ONLY)
file(INSTALL DESTINATION "${_ostrel_DATADIR}/applications" TYPE FILE
     FILES "${OSTREL_LAUNCHER_WORK}/ostrel.desktop")
