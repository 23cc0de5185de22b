# The installed desktop program (program, data folder, menu entry, icons, AppStream metainfo) and its Debian package.
#
# Layout under the prefix:
#   bin/morvel
#   share/morvel/                                  data files such as the help text, found by platform/DataFiles
#   share/applications/org.morvel.Morvel.desktop   the menu entry
#   share/metainfo/org.morvel.Morvel.metainfo.xml  for software centres
#   share/mime/packages/org.morvel.Morvel.xml      the MIME type of ".zak" files, which the menu entry opens
#   share/icons/hicolor/<n>x<n>/apps/org.morvel.Morvel.png and scalable/apps/org.morvel.Morvel.svg

# The help-file lookup goes from the program's folder to ../share/morvel; other folders would break it.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(WARNING "Morvel finds its data in ../share/morvel beside bin/; CMAKE_INSTALL_BINDIR="
                    "${CMAKE_INSTALL_BINDIR} and CMAKE_INSTALL_DATADIR=${CMAKE_INSTALL_DATADIR} do not give that.")
endif()

set(MORVEL_APP_ID org.morvel.Morvel) # also in src/Application.cpp (desktop file name)
install(FILES ${PROJECT_SOURCE_DIR}/res/${MORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/${MORVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/res/${MORVEL_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${MORVEL_APP_ID}.xml)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/res/morvel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${MORVEL_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/res/morvel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${MORVEL_APP_ID}.svg)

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
