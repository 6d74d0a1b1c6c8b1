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
  if(NOT VORLEX_PYTHON)
    set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};vorlex;program;/"
      "${CMAKE_BINARY_DIR};vorlex;debian_copyright;/")
  else()
    # Two packages: vorlex, the program, and python3-vorlex, the module,
    # which needs the Python it was built for; the tool does not.
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
    set(CPACK_COMPONENTS_ALL program debian_copyright python python_copyright)
    if(TARGET libvorlex)
      list(APPEND CPACK_COMPONENTS_ALL library library_copyright development
           development_copyright)
    endif()
    # The module's place depends on the prefix it is installed under, which
    # the install step then sees as itself.
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vorlex)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-vorlex)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${VORLEX_PYTHON_DEPENDS}")
    # libvorlex<N>, the shared library, named after its SONAME's number as
    # Debian names libraries; libvorlex-dev, what a program is built with,
    # for exactly that library.
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvorlex${VORLEX_SOVERSION})
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # only libvorlexN holds a SONAME
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvorlex-dev)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
        "libvorlex${VORLEX_SOVERSION} (= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "The C++ library libvorlex opens a dictionary package, the .DIC file of a
desktop dictionary application, and reads its facts, its XML description,
its data parts and the words of its word list, as the vorlex tool does.")
    set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "The header vorlex/vorlex.h, the link to libvorlex.so and its CMake package
(find_package(vorlex), target vorlex::vorlex) and pkg-config file (vorlex),
for building C++ programs that open dictionary packages with libvorlex.")
    # Both begin with the one summary CPack knows.
    set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "The Python 3 module vorlex opens a dictionary package, the .DIC file of a
desktop dictionary application, from Python and reads its facts, its XML
description, its data parts and the words of its word list, as the vorlex
tool does, without unpacking it to files first.")
  endif()
endif()

include(CPack)
if(VORLEX_PYTHON AND NOT WIN32)
  cpack_add_component_group(program)
  cpack_add_component_group(python)
  cpack_add_component(program GROUP program)
  cpack_add_component(debian_copyright GROUP program)
  cpack_add_component(python GROUP python)
  cpack_add_component(python_copyright GROUP python)
  cpack_add_component_group(library)
  cpack_add_component_group(development)
  cpack_add_component(library GROUP library)
  cpack_add_component(library_copyright GROUP library)
  cpack_add_component(development GROUP development)
  cpack_add_component(development_copyright GROUP development)
endif()
