# The program's version, written once in project(VERSION ...), reaches the
# code as base/Version.h in the build tree; kalvora_base puts that folder on
# its users' include path.
set(KALVORA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${KALVORA_GENERATED_DIR}/base/Version.h
  @ONLY)
