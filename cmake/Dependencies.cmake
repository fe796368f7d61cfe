find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
find_package(kissfft CONFIG REQUIRED COMPONENTS SHARED float)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
# The tags a downloaded track gets (download/core/TrackTags), fuzzed too.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
if(KALVORA_FUZZ)
  # The fuzz build has no tests, windows or demo service.
  return()
endif()
find_package(GTest REQUIRED)
if(NOT KALVORA_TSAN)
  find_package(Qt6 REQUIRED COMPONENTS Widgets DBus Test LinguistTools)
  find_package(Qt6Keychain REQUIRED)
  # Qt's own font library; the program loads its configuration early
  # (app/ui/FontConfigWarmUp).
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  # The X connection Qt opens and its shared memory, for pictures put
  # straight on the screen (base/ui/ScreenPicture).
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-shm)
endif()
# The demo service is built in every configuration: the core tests talk to
# it under ThreadSanitizer too.
# Debian's cpp-httplib is a compiled library whose class layout depends on
# the defines its .pc file carries: always link it through pkg-config.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
