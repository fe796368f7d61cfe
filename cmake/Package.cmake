# The Debian package (scripts/package): the installed tree, nothing else.
# The demo service and the tests have no install rules, so they stay out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvora)
set(CPACK_PACKAGE_VENDOR "Kalvora developers")
set(CPACK_PACKAGE_CONTACT "${KALVORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, play and download music from an online music service")
# The summary is the synopsis line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kalvora searches an online music service for a song or an artist and lists
 the tracks it finds with their duration, file size and bitrate. Any track
 plays at once while it streams, and chosen tracks are downloaded as MP3
 files into the music folder. Media keys and the desktop's media controls
 work through MPRIS. The interface is in Russian.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KALVORA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at first use rather than linked (base/SharedLibrary.h), so the
# search of the linked libraries does not find them; libcurl from 7.85 on
# for the protocol list by name. Qt's Wayland platform and its own
# catalogues are plugins and data files, never linked, so named here too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4 (>= 7.85.0), libpulse0, libportaudio2, libssl3, qt6-wayland, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# Debian's packages own /usr and its usual folders; the package lists only
# what it adds.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Installed under /usr whatever the build's own install prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/GzipManPages.cmake)
include(CPack)
