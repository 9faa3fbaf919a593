# Installation (cmake --install) and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(RATIOWISE_APP_ID org.ratiowise.Ratiowise)

install(FILES ${PROJECT_SOURCE_DIR}/data/${RATIOWISE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${RATIOWISE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The application icon: the scalable original and the usual bitmap sizes rendered from it.
set(RATIOWISE_ICON_DIR ${PROJECT_SOURCE_DIR}/data/icons)
if(EXISTS ${RATIOWISE_ICON_DIR}/${RATIOWISE_APP_ID}.svg)
    install(FILES ${RATIOWISE_ICON_DIR}/${RATIOWISE_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 22 24 32 48 64 128 256)
        install(FILES ${RATIOWISE_ICON_DIR}/${size}/${RATIOWISE_APP_ID}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()

# The documentation goes where Debian looks for a package's: /usr/share/doc/ratiowise.
set(RATIOWISE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/ratiowise)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/screenshot.png)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION ${RATIOWISE_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${RATIOWISE_DOCDIR})

# The manual page of ratiowise-cli, made by help2man from its own --help and --version, and
# compressed as Debian keeps manual pages.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(CMAKE_CROSSCOMPILING)
    # help2man runs the program, which a cross build's host cannot; the page is made by the
    # native build, and the package comes from there.
elseif(HELP2MAN AND GZIP)
    set(RATIOWISE_MANPAGE ${PROJECT_BINARY_DIR}/ratiowise-cli.1.gz)
    add_custom_command(
        OUTPUT ${RATIOWISE_MANPAGE}
        COMMAND ${HELP2MAN} --no-info --section=1 --source=Ratiowise
                --name=choose\ clock\ multipliers\ and\ memory\ ratios\ for\ an\ HTT\ range
                --output=${PROJECT_BINARY_DIR}/ratiowise-cli.1 $<TARGET_FILE:ratiowise-cli>
        COMMAND ${GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/ratiowise-cli.1
        DEPENDS ratiowise-cli
        COMMENT "Writing the manual page of ratiowise-cli")
    add_custom_target(ratiowise-manpage ALL DEPENDS ${RATIOWISE_MANPAGE})
    install(FILES ${RATIOWISE_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(WARNING "help2man or gzip not found: the manual page of ratiowise-cli is not built")
endif()

set(CPACK_PACKAGE_NAME ratiowise)
set(CPACK_PACKAGE_VENDOR "Ratiowise developers")
set(CPACK_PACKAGE_CONTACT "Ratiowise developers <developers@ratiowise.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "plan CPU, memory and LDT clocks that derive from one reference clock")
set(CPACK_PACKAGE_DESCRIPTION
    "For every HTT (reference clock) across a range, Ratiowise picks the LDT multiplier, the CPU
multiplier and the memory ratio that bring the clocks nearest their ideals, draws the three
clocks as curves and reads the values out under the mouse. ratiowise-cli prints the same
operating points, tables and charts for scripts.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries come from dpkg-shlibdeps; CPack adds them to the depends given here. The windows
# substitute Liberation Sans for the faces they ask for, so the font is a dependency: without it
# the toolkit may take a fixed-pitch face and cut the captions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
