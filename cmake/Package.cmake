# The Debian package "morvik" (`make deb`, CPack): the program, its helper
# programs and the SQLite extension in /usr/lib/morvik, the shipped data in
# /usr/share/morvik/data, the launchers /usr/bin/morvik and
# /usr/bin/morvik-designer with their desktop entries and icons, and the
# postinst that makes the group "morvik" and the program folder
# /var/lib/morvik. The files come from packaging/.
set(_pkg "${CMAKE_SOURCE_DIR}/packaging")

install(PROGRAMS "${_pkg}/morvik.sh" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME morvik)
install(PROGRAMS "${_pkg}/morvik-designer.sh" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME morvik-designer)
install(FILES "${_pkg}/morvik.desktop" "${_pkg}/morvik-designer.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_pkg}/morvik.svg" "${_pkg}/morvik-designer.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${_pkg}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/morvik")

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
add_custom_target(deb_contents DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_dependencies(deb_contents morvik morvik-scan morvik-metafile morvik-pdfpage morvik_sqlite)

# Depends: what dpkg-shlibdeps finds the files linked against, adduser for
# the postinst, and the run-time packages of packaging/runtime-depends.txt,
# each of which scripts/debian-packages.txt must list as well.
file(STRINGS "${_pkg}/runtime-depends.txt" _runtime REGEX "^[^#]")
file(STRINGS "${CMAKE_SOURCE_DIR}/scripts/debian-packages.txt" _listed REGEX "^[^#]")
list(TRANSFORM _runtime STRIP)
list(TRANSFORM _listed STRIP)
foreach(_package IN LISTS _runtime)
  if(NOT _package IN_LIST _listed)
    message(FATAL_ERROR "packaging/runtime-depends.txt: ${_package} is not in scripts/debian-packages.txt")
  endif()
endforeach()
list(PREPEND _runtime adduser)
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
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_pkg}/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
