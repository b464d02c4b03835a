# What `cmake --install` puts where, and the Debian package built from it (`make package`).
# The version comes from cmake/TirvolVersion.cmake, like the programs' --version.
include(GNUInstallDirs)

set(TIRVOL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TIRVOL_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS tirvol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tirvolx100)
  install(TARGETS tirvolx100 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Desktop integration: the menu entry, the icon in every size, the file types, AppStream.
install(FILES ${TIRVOL_PACKAGING}/tirvolx100.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TIRVOL_PACKAGING}/icons/tirvolx100.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${TIRVOL_PACKAGING}/icons/tirvolx100-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tirvolx100.png)
endforeach()
install(FILES ${TIRVOL_PACKAGING}/tirvolx100-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tirvolx100.xml)
configure_file(${TIRVOL_PACKAGING}/org.tirvol.tirvolx100.metainfo.xml.in
               ${TIRVOL_PACKAGING_OUT}/org.tirvol.tirvolx100.metainfo.xml @ONLY)
install(FILES ${TIRVOL_PACKAGING_OUT}/org.tirvol.tirvolx100.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The bash completion, made from tirvol's command table (packaging/completion.cpp).
add_executable(tirvol_completion ${TIRVOL_PACKAGING}/completion.cpp)
target_link_libraries(tirvol_completion PRIVATE tirvol_cli)
tirvol_warnings(tirvol_completion)
add_custom_command(OUTPUT ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion
                   COMMAND tirvol_completion > ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion
                   DEPENDS tirvol_completion COMMENT "tirvol's bash completion")
add_custom_target(tirvol_bash_completion ALL DEPENDS ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion)
install(FILES ${TIRVOL_PACKAGING_OUT}/tirvol.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tirvol)

# Manual pages and the changelog, versioned and compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(TIRVOL_COMPRESSED)
foreach(page tirvol tirvolx100)
  configure_file(${TIRVOL_PACKAGING}/man/${page}.1.in ${TIRVOL_PACKAGING_OUT}/${page}.1 @ONLY)
  list(APPEND TIRVOL_COMPRESSED ${TIRVOL_PACKAGING_OUT}/${page}.1)
  install(FILES ${TIRVOL_PACKAGING_OUT}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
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
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tirvolx100)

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
        FILES_MATCHING PATTERN "*.mnu")

# The package: tirvolx100_<version>_amd64.deb, its dependencies read from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tirvolx100)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TirvolX100")
set(CPACK_PACKAGE_CONTACT "TirvolX100 developers <tirvolx100@tirvol.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "key menu editor for X100 phone firmware")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TirvolX100 opens a firmware image of an X100 phone, shows the menus its keys\n"
    "lead to with the texts of the chosen language, and renames, moves, deletes and\n"
    "adds menu items. It writes a patch and its undo patch, or a whole new image.\n"
    "The command-line tool tirvol runs the same editing from scripts.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
