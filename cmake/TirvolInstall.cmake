# What `cmake --install` puts where, and the two Debian packages built from it (`make
# package`), split as Debian splits a tool and its window:
#   tirvol      the command-line tool, its manual page, completion and the system maps;
#               needs only the C and C++ runtime, so a headless box gets it without Qt;
#   tirvolx100  the window and its desktop integration; depends on tirvol and Qt.
# The version comes from cmake/TirvolVersion.cmake, like the programs' --version.
include(GNUInstallDirs)

set(TIRVOL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TIRVOL_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(TIRVOL_APP_ID org.tirvol.tirvolx100)

install(TARGETS tirvol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
if(TARGET tirvolx100)
  install(TARGETS tirvolx100 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
endif()

# Desktop integration: the menu entry (named after the AppStream component), the icon in
# every size, the file types with their icons, AppStream.
install(FILES ${TIRVOL_PACKAGING}/tirvolx100.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${TIRVOL_APP_ID}.desktop
        COMPONENT gui)
set(TIRVOL_MIME_ICONS application-x-tirvolx100-patch application-x-tirvolx100-undo-patch
                      application-x-tirvolx100-map)
install(FILES ${TIRVOL_PACKAGING}/icons/tirvolx100.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)
foreach(mime ${TIRVOL_MIME_ICONS})
  install(FILES ${TIRVOL_PACKAGING}/icons/tirvolx100.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
          RENAME ${mime}.svg COMPONENT gui)
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
  set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size})
  install(FILES ${TIRVOL_PACKAGING}/icons/tirvolx100-${size}.png DESTINATION ${dir}/apps
          RENAME tirvolx100.png COMPONENT gui)
  foreach(mime ${TIRVOL_MIME_ICONS})
    install(FILES ${TIRVOL_PACKAGING}/icons/tirvolx100-${size}.png DESTINATION ${dir}/mimetypes
            RENAME ${mime}.png COMPONENT gui)
  endforeach()
endforeach()
install(FILES ${TIRVOL_PACKAGING}/tirvolx100-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tirvolx100.xml COMPONENT gui)
configure_file(${TIRVOL_PACKAGING}/${TIRVOL_APP_ID}.metainfo.xml.in
               ${TIRVOL_PACKAGING_OUT}/${TIRVOL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${TIRVOL_PACKAGING_OUT}/${TIRVOL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)
# The bash completion, made from tirvol's command table (packaging/completion.cpp).
add_executable(tirvol_completion ${TIRVOL_PACKAGING}/completion.cpp)
target_link_libraries(tirvol_completion PRIVATE tirvol_cli)
tirvol_warnings(tirvol_completion)
add_custom_command(OUTPUT ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion
                   COMMAND tirvol_completion > ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion
                   DEPENDS tirvol_completion COMMENT "tirvol's bash completion")
add_custom_target(tirvol_bash_completion ALL DEPENDS ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion)
install(FILES ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tirvol
        COMPONENT cli)

# Manual pages and the changelog, versioned and compressed as Debian wants them; each
# package carries its own copy of the changelog and the copyright.
find_program(GZIP gzip REQUIRED)
set(TIRVOL_COMPRESSED)
configure_file(${TIRVOL_PACKAGING}/man/tirvolx100.1.in ${TIRVOL_PACKAGING_OUT}/tirvolx100.1 @ONLY)
# tirvol's page gets its list of commands from the command table (packaging/manual.cpp).
configure_file(${TIRVOL_PACKAGING}/man/tirvol.1.in ${TIRVOL_PACKAGING_OUT}/tirvol.1.in @ONLY)
add_executable(tirvol_manual ${TIRVOL_PACKAGING}/manual.cpp)
target_link_libraries(tirvol_manual PRIVATE tirvol_cli)
tirvol_warnings(tirvol_manual)
add_custom_command(OUTPUT ${TIRVOL_PACKAGING_OUT}/tirvol.1
                   COMMAND tirvol_manual ${TIRVOL_PACKAGING_OUT}/tirvol.1.in
                           > ${TIRVOL_PACKAGING_OUT}/tirvol.1
                   DEPENDS tirvol_manual ${TIRVOL_PACKAGING_OUT}/tirvol.1.in
                   COMMENT "tirvol's manual page")
list(APPEND TIRVOL_COMPRESSED ${TIRVOL_PACKAGING_OUT}/tirvol.1 ${TIRVOL_PACKAGING_OUT}/tirvolx100.1)
install(FILES ${TIRVOL_PACKAGING_OUT}/tirvol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT cli)
install(FILES ${TIRVOL_PACKAGING_OUT}/tirvolx100.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT gui)
configure_file(${TIRVOL_PACKAGING}/changelog ${TIRVOL_PACKAGING_OUT}/changelog @ONLY)
list(APPEND TIRVOL_COMPRESSED ${TIRVOL_PACKAGING_OUT}/changelog)
set(TIRVOL_COMPRESSED_OUT)
foreach(file ${TIRVOL_COMPRESSED})
  add_custom_command(OUTPUT ${file}.gz COMMAND ${GZIP} -9nkf ${file} DEPENDS ${file}
                     COMMENT "gzip ${file}" VERBATIM)
  list(APPEND TIRVOL_COMPRESSED_OUT ${file}.gz)
endforeach()
add_custom_target(tirvol_compressed_docs ALL DEPENDS ${TIRVOL_COMPRESSED_OUT})
install(FILES ${TIRVOL_PACKAGING_OUT}/changelog.gz ${TIRVOL_PACKAGING}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tirvol COMPONENT cli)
install(FILES ${TIRVOL_PACKAGING_OUT}/changelog.gz ${TIRVOL_PACKAGING}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tirvolx100 COMPONENT gui)

# The demonstration image's map, where the programs look for system-wide maps.
set(TIRVOL_SAMPLE_OUT ${TIRVOL_PACKAGING_OUT}/sample)
add_custom_command(OUTPUT ${TIRVOL_SAMPLE_OUT}/stamp
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${TIRVOL_SAMPLE_OUT}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${TIRVOL_SAMPLE_OUT}
                   COMMAND tirvol sample ${TIRVOL_SAMPLE_OUT}/x100demo.bin
                   COMMAND ${CMAKE_COMMAND} -E rm -f ${TIRVOL_SAMPLE_OUT}/x100demo.bin
                   COMMAND ${CMAKE_COMMAND} -E touch ${TIRVOL_SAMPLE_OUT}/stamp
                   DEPENDS tirvol COMMENT "The demonstration image's map" VERBATIM)
add_custom_target(tirvol_sample_map ALL DEPENDS ${TIRVOL_SAMPLE_OUT}/stamp)
install(DIRECTORY ${TIRVOL_SAMPLE_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tirvolx100/maps
        COMPONENT cli FILES_MATCHING PATTERN "*.mnu")

# The packages: tirvol_<version>_amd64.deb and tirvolx100_<version>_amd64.deb, their library
# dependencies read from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARGET tirvolx100)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_PACKAGE_NAME tirvolx100)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TirvolX100")
set(CPACK_PACKAGE_CONTACT "TirvolX100 developers <tirvolx100@tirvol.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tirvol)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "key menu editor for X100 phone firmware, command line\n"
    "tirvol opens a firmware image of an X100 phone, prints the menus its keys lead\n"
    "to with the texts of the chosen language, and renames, moves, deletes and adds\n"
    "menu items from an editing script. It writes a patch and its undo patch, or a\n"
    "whole new image. The window TirvolX100 (package tirvolx100) edits the same way.")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME tirvolx100)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION editors)
set(CPACK_COMPONENT_GUI_DESCRIPTION
    "key menu editor for X100 phone firmware\n"
    "TirvolX100 opens a firmware image of an X100 phone, shows the menus its keys\n"
    "lead to with the texts of the chosen language, and renames, moves, deletes and\n"
    "adds menu items. It writes a patch and its undo patch, or a whole new image.\n"
    "The command-line tool tirvol (package tirvol) edits the same way from scripts.")
foreach(var CPACK_COMPONENT_CLI_DESCRIPTION CPACK_COMPONENT_GUI_DESCRIPTION)
  string(REPLACE ";" "" ${var} "${${var}}")
endforeach()
# The window runs the command line's core and maps; exactly this version of it.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "tirvol (= ${PROJECT_VERSION})")
# Qt's own dialogs and buttons in Russian.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
