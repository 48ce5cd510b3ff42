# What `cmake --install` puts where (GNU layout, see the top CMakeLists.txt) and the
# Debian package CPack makes of it.

# Programs find the libraries through a run path relative to themselves; the libraries
# find each other beside themselves.
set_target_properties(brenvolta brenvolta-host PROPERTIES INSTALL_RPATH "${BRV_PROGRAM_RPATH}")
set_target_properties(brv_word tarquesso Brenvoltax64 brenvolta-ui PROPERTIES INSTALL_RPATH "${BRV_LIBRARY_RPATH}")
install(TARGETS brenvolta brenvolta-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS brv_word tarquesso Brenvoltax64 brenvolta-ui LIBRARY DESTINATION ${BRV_INSTALL_PKGLIBDIR})
install(TARGETS brenvolta-render RUNTIME DESTINATION ${BRV_INSTALL_PKGLIBEXECDIR})

# Program data (the scripts are installed by the engine's folder).
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/brenvolta/help/ DESTINATION ${BRV_INSTALL_PKGDATADIR}/help)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/brenvolta/language/ DESTINATION ${BRV_INSTALL_PKGDATADIR}/Language
        FILES_MATCHING PATTERN "*.lng")

# For the desktop: manual pages, the host's entry and icon.
install(FILES ${PROJECT_SOURCE_DIR}/share/man/brenvolta.1 ${PROJECT_SOURCE_DIR}/share/man/brenvolta-host.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/share/applications/brenvolta-host.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/brenvolta.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Word documents to clean HTML and XHTML")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Brenvolta turns Word documents (.docx, .docm, .dotx, .dotm) into clean HTML 4.01,\n"
       "XHTML 1.0, HTML5 or XHTML 2.0 with pictures, a style sheet, footnotes, lists, tables\n"
       "and part files. The batch client brenvolta converts from the command line; the\n"
       "desktop host brenvolta-host opens documents on screen and runs the conversion's\n"
       "commands and dialogs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnsoft <support@brenvolta.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.brenvolta.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${brv_deb_gd})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${brv_deb_curl}, ${brv_deb_gsf}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer")
include(CPack)
