# CPack: a .deb from the native build, a .zip from the Windows build
# (cmake/mingw-w64-x86_64.cmake). scripts/package.sh makes both into dist/.
set(CPACK_PACKAGE_NAME vorlex)
set(CPACK_PACKAGE_VENDOR "the vorlex authors")
set(CPACK_PACKAGE_CONTACT "vorlex authors <vorlex@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unpack dictionary packages (.DIC files)")
# Without this CPack would use its own placeholder text.
set(CPACK_PACKAGE_DESCRIPTION
  "vorlex unpacks a dictionary package, the .DIC file of a desktop dictionary
application, into a new directory: the XML description, converted to the
user's character set, and the four data parts, with the word list rewritten
as text. It also lists and tests packages and writes single parts to
standard output.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "vorlex-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vorlex_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian keeps the licence in usr/share/doc/<package>/copyright, and
  # only there: the program and that file, without LICENSE.
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};vorlex;program;/"
    "${CMAKE_BINARY_DIR};vorlex;debian_copyright;/")
endif()

include(CPack)
