# The installed programs (program, data folder, menu entry, icons, AppStream metainfo, manual pages, shell
# completion, documentation) and their Debian package.
#
# Layout under the prefix:
#   bin/morvel, bin/morvel-zak
#   share/morvel/                                  data files such as the help text, found by core/fs/DataFiles
#   share/applications/org.morvel.Morvel.desktop   the menu entry
#   share/metainfo/org.morvel.Morvel.metainfo.xml  for software centres
#   share/mime/packages/org.morvel.Morvel.xml      the MIME type of ".zak" files, which the menu entry opens
#   share/icons/hicolor/<n>x<n>/apps/org.morvel.Morvel.png and scalable/apps/org.morvel.Morvel.svg
#   share/man/man1/{morvel,morvel-zak}.1.gz, share/man/pl/man1/ the same in Polish
#   share/bash-completion/completions/morvel-zak
#   the file managers' actions "Zaszyfruj/Rozszyfruj w programie Morvel…", each handing the chosen files to the
#   window: share/kio/servicemenus/ (Dolphin), share/file-manager/actions/ (pcmanfm-qt, Caja), share/nemo/actions/,
#   share/Thunar/sendto/, share/nautilus-python/extensions/
#   share/doc/morvel/                              copyright, changelog.Debian.gz, the user's manual (Polish)
#   share/lintian/overrides/morvel                 what lintian should not hold against this package, and why

# The help-file lookup goes from the program's folder to ../share/morvel; other folders would break it.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(WARNING "Morvel finds its data in ../share/morvel beside bin/; CMAKE_INSTALL_BINDIR="
                    "${CMAKE_INSTALL_BINDIR} and CMAKE_INSTALL_DATADIR=${CMAKE_INSTALL_DATADIR} do not give that.")
endif()

set(MORVEL_APP_ID org.morvel.Morvel) # also in src/gui/Application.cpp (desktop file name)
install(FILES ${PROJECT_SOURCE_DIR}/res/${MORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo's release is this version (from project()) and its date.
configure_file(${PROJECT_SOURCE_DIR}/res/${MORVEL_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/res/${MORVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/res/${MORVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/res/${MORVEL_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${MORVEL_APP_ID}.xml)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/res/morvel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${MORVEL_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/res/morvel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${MORVEL_APP_ID}.svg)

install(FILES ${PROJECT_SOURCE_DIR}/res/completion/morvel-zak
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The file managers' actions: one file per action and file manager, named after the program.
set(fm ${PROJECT_SOURCE_DIR}/res/filemanager)
foreach(action zaszyfruj rozszyfruj)
    install(FILES ${fm}/dolphin-${action}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
            RENAME ${MORVEL_APP_ID}.${action}.desktop)
    install(FILES ${fm}/actions-${action}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/file-manager/actions
            RENAME ${MORVEL_APP_ID}.${action}.desktop)
    install(FILES ${fm}/nemo-${action}.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions
            RENAME ${MORVEL_APP_ID}.${action}.nemo_action)
    install(FILES ${fm}/thunar-${action}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/Thunar/sendto
            RENAME ${MORVEL_APP_ID}.${action}.desktop)
endforeach()
install(FILES ${fm}/nautilus-morvel.py DESTINATION ${CMAKE_INSTALL_DATADIR}/nautilus-python/extensions
        RENAME morvel.py)

# Files that Debian wants compressed with gzip -9n (no name, no time stamp, so the package is reproducible):
# the manual pages and the Debian changelog. They are made here, when CMake configures: configure_file fills in
# the version and makes CMake configure again when a source changes.
function(morvel_gzip source configured)
    configure_file(${source} ${configured} @ONLY)
    execute_process(COMMAND gzip -9n --stdout ${configured} OUTPUT_FILE ${configured}.gz RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${configured}")
    endif()
endfunction()
foreach(page morvel morvel-zak)
    foreach(language "" pl/)
        set(page_file ${PROJECT_BINARY_DIR}/man/${language}${page}.1)
        morvel_gzip(${PROJECT_SOURCE_DIR}/docs/man/${language}${page}.1 ${page_file})
        install(FILES ${page_file}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}man1)
    endforeach()
endforeach()

# The package's documentation: where Debian looks for it, under the package's name.
set(MORVEL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/morvel)
install(FILES ${PROJECT_SOURCE_DIR}/res/debian/copyright ${PROJECT_SOURCE_DIR}/docs/podrecznik.md
              ${PROJECT_SOURCE_DIR}/docs/main-window.png
        DESTINATION ${MORVEL_DOCDIR})

# The Debian package: `cpack` in a release build folder (scripts/package does it all).
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON) # the description has quotes
set(CPACK_PACKAGE_NAME morvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zespół Morvel")
set(CPACK_PACKAGE_CONTACT "Zespół Morvel <morvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt and decrypt whole files with a password")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvel is a small Qt desktop tool with a Polish user interface. It turns
the files that the user moves into its encryption field into \".zak\" files
and back, XORing their bytes with a password, and deletes a source file only
once its counterpart is written whole and made durable.
.
The \".zak\" format repeats a four-byte pattern: it hides contents from a
casual look only and is easily broken. Do not rely on it for secrets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # morvel_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morvel.example.org")
# Depends comes from the libraries the binaries link (dpkg-shlibdeps, package dpkg-dev); Qt's X11 platform
# plugin is in libqt6gui6, which that brings. The rest makes the program nicer but is not needed to run it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# No maintainer scripts: the dpkg triggers of shared-mime-info (on /usr/share/mime/packages) and of
# desktop-file-utils (on /usr/share/applications), present on every desktop, rebuild the MIME and desktop
# databases when the package is installed or removed, and so "Open with Morvel" appears and goes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland, xdg-utils")
include(CPack)

# The changelog's newest entry is this version, dated as Debian writes dates. On a new version, the entry
# before it is copied below it with its version and date written out.
set(MORVEL_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${MORVEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE MORVEL_RELEASE_DATE_RFC5322 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
morvel_gzip(${PROJECT_SOURCE_DIR}/res/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz DESTINATION ${MORVEL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME morvel)
