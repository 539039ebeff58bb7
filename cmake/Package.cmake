# The Debian package "morvik" (`make deb`, CPack): the program, its helper
# programs and the SQLite extension in /usr/lib/morvik, the shipped data in
# /usr/share/morvik/data, the launchers /usr/bin/morvik and
# /usr/bin/morvik-designer with their desktop entries, icons and manual
# pages, the AppStream metadata, and the maintainer scripts: debconf asks for
# the issuer (config, templates), the postinst makes the group "morvik" and
# the program folder /var/lib/morvik and writes the issuer into its ini file,
# and a purge forgets the answers (postrm). The files come from packaging/.
set(_pkg "${CMAKE_SOURCE_DIR}/packaging")

install(PROGRAMS "${_pkg}/morvik.sh" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME morvik)
install(PROGRAMS "${_pkg}/morvik-designer.sh" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME morvik-designer)
install(FILES "${_pkg}/morvik.desktop" "${_pkg}/morvik-designer.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_pkg}/morvik.svg" "${_pkg}/morvik-designer.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${_pkg}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/morvik")
install(FILES "${_pkg}/example.dravonic.morvik.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_pkg}/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME morvik)

# The manual pages, with the version, compressed as Debian keeps them.
set(_man_pages)
foreach(_page morvik morvik-designer)
  configure_file("${_pkg}/${_page}.1.in" "${CMAKE_BINARY_DIR}/packaging/${_page}.1" @ONLY)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/${_page}.1.gz"
    COMMAND gzip -9nc "${CMAKE_BINARY_DIR}/packaging/${_page}.1" > "${CMAKE_BINARY_DIR}/packaging/${_page}.1.gz"
    DEPENDS "${CMAKE_BINARY_DIR}/packaging/${_page}.1" VERBATIM)
  list(APPEND _man_pages "${CMAKE_BINARY_DIR}/packaging/${_page}.1.gz")
endforeach()
install(FILES ${_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The maintainer scripts that read or write the ini file's section "Kund"
# carry the one copy of that code (kund-ini.sh).
file(READ "${_pkg}/kund-ini.sh" KUND_INI)
# A change of it configures again: the scripts are written at configure time.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_pkg}/kund-ini.sh")
string(STRIP "${KUND_INI}" KUND_INI)
set(_control "${CMAKE_BINARY_DIR}/packaging/control")
configure_file("${_pkg}/config.in" "${_control}/config" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file("${_pkg}/postinst.in" "${_control}/postinst" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog's latest entry names the version being packaged.
file(STRINGS "${_pkg}/changelog" _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^morvik \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the first entry must be for version ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND gzip -9nc "${_pkg}/changelog" > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  DEPENDS "${_pkg}/changelog" VERBATIM)
install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/morvik")

# What the package holds, built without the rest of the tree (tests, tools).
add_custom_target(deb_contents DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz" ${_man_pages})
add_dependencies(deb_contents morvik morvik-scan morvik-metafile morvik-pdfpage morvik-access morvik_sqlite)

# Depends: what dpkg-shlibdeps finds the files linked against, adduser and
# debconf for the maintainer scripts, and the run-time packages of
# packaging/runtime-depends.txt, each of which scripts/debian-packages.txt
# must list as well.
file(STRINGS "${_pkg}/runtime-depends.txt" _runtime REGEX "^[^#]")
file(STRINGS "${CMAKE_SOURCE_DIR}/scripts/debian-packages.txt" _listed REGEX "^[^#]")
list(TRANSFORM _runtime STRIP)
list(TRANSFORM _listed STRIP)
foreach(_package IN LISTS _runtime)
  if(NOT _package IN_LIST _listed)
    message(FATAL_ERROR "packaging/runtime-depends.txt: ${_package} is not in scripts/debian-packages.txt")
  endif()
endforeach()
list(PREPEND _runtime adduser "debconf (>= 0.5) | debconf-2.0")
list(JOIN _runtime ", " _depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Dravonic)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dravonic <morvik@dravonic.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disabled-parking permit cards for the office that issues them")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Morvik 3 is the desktop program of an office that issues disabled-parking
permit cards. A caseworker registers card holders, records applications,
decisions, blocks and cancellations, takes photo and signature and prints
the permit card. The program keeps every card and its log, prints
documents, lists and label sheets, runs reports and statistics, designs
its own card layouts (morvik-designer), sends card orders to a card
producer and keeps an outside block service informed. The user interface
is Swedish.

The program folder is /var/lib/morvik, shared by the members of the group
morvik. The SQLite extension /usr/lib/morvik/morvik-sqlite lets the
sqlite3 program check and edit an SQLite register.]=])
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_control}/config;${_pkg}/templates;${_control}/postinst;${_pkg}/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
