# The Debian package, made by CPack from the same build and install rules as
# `cmake --install`: `cmake --build build --target package` writes
# build/orvane_<version>-<release>_<arch>.deb. The libraries it depends on are
# read off the programs by dpkg-shlibdeps; what the programs load at run time
# without linking it (Qt's picture readers, the design's fonts, Qt's own
# translations) is recommended.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_CONTACT "The Orvane developers <maintainers@orvane.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVANE_WEBSITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own readers cover every format, so Qt's image plugins are not wanted; Qt's Wayland platform
# is, for a Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, qt6-translations-l10n, fonts-wine, fonts-horai-umefont, fonts-liberation2, fonts-ipafont-gothic")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast, exact picture resizer for wallpapers")
# The synopsis above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvane turns one picture into a wallpaper of the size a screen needs: pick a
size from the monitors, from a list of your own or by typing it, and choose
how the picture fills the screen (fit, box with a colour or a frosted-glass
margin, side-cut or stretch), the resampling filter and the sharpening after
enlarging.
.
The package holds the window (orvane), the command line that does the same
job for many pictures at once (orvane-cli), a desktop entry, AppStream data
and manual pages.")

include(CPack)
