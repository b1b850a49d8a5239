# The Debian package, made by CPack from the install rules:
#   cmake -B build/release -DCMAKE_BUILD_TYPE=Release && cmake --build build/release
#   cd build/release && cpack -G DEB        # gives ostrel_<version>_amd64.deb
# The package installs under /usr. CPack installs into its staging folder as
# DESTDIR with the prefix /usr (CPACK_SET_DESTDIR), so that what is written at
# install time, the launcher entry's paths, names /usr and not the staging
# folder.

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "The Ostrel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Ostrel developers <maintainers@ostrel.example>")
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; what the program only opens at run
# time does not show there: the Song/Ming face that the fonts file ties the
# dialog font to, and Qt's own Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, qt6-translations-l10n")
# The first line is the synopsis; the rest is the long description, in
# English and then in Chinese (a "." line parts paragraphs).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "rate programming-design ability with the Analytic Hierarchy Process
Ostrel rates a college student's programming-design ability with the
Analytic Hierarchy Process. Four pairwise-comparison pages (the three
criteria, then the measures of education, practice and appraisal) give
priority weights and a consistency test; a result page turns twelve scores
into a total and a grade. The command-line front, ostrel-cli, offers the
same computation to scripts and grades a whole class's score sheet.
.
Ostrel 用层次分析法评价大学生的程序设计能力。四个两两比较页面（三个准则，
以及教育学习、实践经历、获得评价各自的指标）给出权重并检验一致性；结果页面
把十二项得分合成为总分和等级。命令行程序 ostrel-cli 为脚本提供同样的计算，
并能为整个班级的成绩表评分。")

# Debian wants, in every package, the copyright and a changelog in the
# package's documentation folder, the changelog compressed without a time
# stamp so that the same source gives the same package.
set(_ostrel_docdir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
find_program(OSTREL_GZIP gzip REQUIRED)
execute_process(COMMAND date -u -R -d "${OSTREL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE OSTREL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND sh -c "\"$1\" -9n < \"$2\" > \"$2.gz\"" sh ${OSTREL_GZIP}
          ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(ostrel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${_ostrel_docdir})

include(CPack)
