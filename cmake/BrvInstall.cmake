# What `cmake --install` puts where (GNU layout, see the top CMakeLists.txt) and the
# Debian package CPack makes of it.

# Programs find the libraries through a run path relative to themselves; the libraries
# find each other beside themselves.
#
# No run path may hold an empty entry, which the loader reads as the folder the program
# is started in. CMake's own way from the build tree's run path to the installed one pads
# the build tree's with empty entries, to make room for the longer path; so these targets
# are linked with their installed run paths. The libraries' is right in the build tree
# too; the programs' becomes the build tree's after linking, keeping the room of the
# longer path (brv_build_tree_run_path), and the installed one again when they are
# installed.
set(brv_installed_programs brenvolta brenvolta-host)
set(brv_installed_libraries brv_word tarquesso Brenvoltax64 brenvolta-ui)
set_target_properties(${brv_installed_programs} PROPERTIES INSTALL_RPATH "${BRV_PROGRAM_RPATH}")
set_target_properties(${brv_installed_libraries} PROPERTIES INSTALL_RPATH "${BRV_LIBRARY_RPATH}")
set_target_properties(${brv_installed_programs} ${brv_installed_libraries} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
# Two packages: "client" (the batch client, the add-in libraries it loads, the renderer,
# scripts, help and translations), which never needs the window toolkit, and "desktop"
# (the host and the windows' library) beside it.
function(brv_install_program program component)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  # The installed run path again in place of the build tree's (see above).
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
                          NEW_RPATH \"\\\$ORIGIN/${brv_bin_to_libraries}\")"
          COMPONENT ${component})
endfunction()
brv_install_program(brenvolta client)
brv_install_program(brenvolta-host desktop)
install(TARGETS brv_word tarquesso LIBRARY DESTINATION ${BRV_INSTALL_PKGLIBDIR} COMPONENT client)
install(TARGETS Brenvoltax64 brenvolta-ui LIBRARY DESTINATION ${BRV_INSTALL_PKGLIBDIR} COMPONENT desktop)
install(TARGETS brenvolta-render RUNTIME DESTINATION ${BRV_INSTALL_PKGLIBEXECDIR} COMPONENT client)

# Program data (the scripts are installed by the engine's folder).
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/brenvolta/help/ DESTINATION ${BRV_INSTALL_PKGDATADIR}/help
        COMPONENT client)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/brenvolta/language/ DESTINATION ${BRV_INSTALL_PKGDATADIR}/Language
        COMPONENT client FILES_MATCHING PATTERN "*.lng")

# Manual pages, compressed as installed manual pages are; the licence and the changelog in
# each package's documentation folder.
find_program(BRV_GZIP gzip REQUIRED)
set(brv_gz_files)
foreach(file man/brenvolta.1 man/brenvolta-host.1 doc/changelog)
  set(gz ${CMAKE_BINARY_DIR}/share/${file}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man ${CMAKE_BINARY_DIR}/share/doc
                     COMMAND ${BRV_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/share/${file} > ${gz}
                     DEPENDS ${PROJECT_SOURCE_DIR}/share/${file} VERBATIM)
  list(APPEND brv_gz_files ${gz})
endforeach()
add_custom_target(brv_compressed_docs ALL DEPENDS ${brv_gz_files})
install(FILES ${CMAKE_BINARY_DIR}/share/man/brenvolta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT client)
install(FILES ${CMAKE_BINARY_DIR}/share/man/brenvolta-host.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT desktop)
foreach(component client desktop)
  if(component STREQUAL client)
    set(package brenvolta)
  else()
    set(package brenvolta-${component})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/share/doc/copyright ${CMAKE_BINARY_DIR}/share/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# For the desktop: the host's entry and icon.
install(FILES ${PROJECT_SOURCE_DIR}/share/applications/brenvolta-host.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/brenvolta.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)

# brv_debian_package(OUT LIBRARIES NAME_REGEX FALLBACK): the Debian package that holds the
# shared library (of LIBRARIES, as pkg-config's *_LINK_LIBRARIES give them) matching
# NAME_REGEX; FALLBACK when dpkg cannot tell.
function(brv_debian_package out libraries name_regex fallback)
  set(${out} ${fallback} PARENT_SCOPE)
  set(files ${libraries})
  list(FILTER files INCLUDE REGEX "${name_regex}")
  find_program(BRV_DPKG_QUERY dpkg-query)
  if(NOT files OR NOT BRV_DPKG_QUERY)
    return()
  endif()
  list(GET files 0 file)
  get_filename_component(file ${file} REALPATH)
  execute_process(COMMAND ${BRV_DPKG_QUERY} -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND owner MATCHES "^([a-z0-9.+-]+)")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  endif()
endfunction()

# The libraries opened on first use are not seen by the dependency scan: libgd draws
# every picture (a dependency); libcurl (the updater's downloads) and libgsf (encrypted
# documents) serve less common work (recommendations). LibreOffice converts older formats.
pkg_check_modules(BRV_DEB_CURL QUIET libcurl)
brv_debian_package(brv_deb_gd "${GD_LINK_LIBRARIES}" "/libgd\\.so" libgd3)
brv_debian_package(brv_deb_curl "${BRV_DEB_CURL_LINK_LIBRARIES}" "/libcurl\\.so" libcurl4)
brv_debian_package(brv_deb_gsf "${GSF_LINK_LIBRARIES}" "/libgsf-1\\.so" libgsf-1-114)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brenvolta)
set(CPACK_PACKAGE_VENDOR Varnsoft)
set(CPACK_PACKAGE_CONTACT "Varnsoft <support@brenvolta.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnsoft <support@brenvolta.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.brenvolta.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The host links the document model that the client's package holds: the scan finds it in
# the build tree and leaves it to the package dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME brenvolta)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION text)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS ${brv_deb_gd})
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "${brv_deb_curl}, ${brv_deb_gsf}")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "brenvolta-desktop, libreoffice-writer")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION [=[Word documents to clean HTML and XHTML
Brenvolta turns Word documents (.docx, .docm, .dotx, .dotm) into clean
HTML 4.01, XHTML 1.0, HTML5 or XHTML 2.0 with pictures, a style sheet,
footnotes, lists, tables and part files.
.
This package holds the batch client brenvolta, which converts from the
command line, with the add-in library it loads and the picture renderer.
It needs no window system.]=])

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME brenvolta-desktop)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION text)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "brenvolta (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION [=[Word documents to clean HTML and XHTML - desktop host
Brenvolta turns Word documents into clean HTML or XHTML.
.
This package holds the desktop host brenvolta-host, which opens documents
on screen and runs the conversion's commands, options dialog, progress
window and result viewer.]=])
include(CPack)
