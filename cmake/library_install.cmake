# cmake --install: libvorlex for other programs. The shared library in the
# "library" component (libvorlex.so.N, the .deb libvorlexN); the headers,
# the development link, the CMake package and the pkg-config file in
# "development" (libvorlex-dev).
include(CMakePackageConfigHelpers)
set(vorlex_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vorlex)

install(TARGETS libvorlex EXPORT vorlexTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
          NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/vorlex/vorlex.h include/vorlex/export.h
              ${PROJECT_BINARY_DIR}/include/vorlex/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorlex COMPONENT development)
install(EXPORT vorlexTargets NAMESPACE vorlex:: DESTINATION ${vorlex_cmake_dir}
        COMPONENT development)
# A static libvorlex leaves its own dependencies to the program that links
# it: vorlexConfig.cmake finds them before the targets name them, and
# vorlex.pc gives them to pkg-config --static.
set(VORLEX_FIND_DEPENDENCIES "")
set(VORLEX_LIBS_PRIVATE "")
get_target_property(type libvorlex TYPE)
set(dependencies)
if(type STREQUAL "STATIC_LIBRARY")
  get_target_property(dependencies libvorlex LINK_LIBRARIES)
endif()
foreach(dependency IN LISTS dependencies)
  if(dependency STREQUAL "ZLIB::ZLIB")
    string(APPEND VORLEX_FIND_DEPENDENCIES "find_dependency(ZLIB)\n")
    string(APPEND VORLEX_LIBS_PRIVATE " -lz")
  elseif(dependency STREQUAL "Threads::Threads")
    string(APPEND VORLEX_FIND_DEPENDENCIES "find_dependency(Threads)\n")
    string(APPEND VORLEX_LIBS_PRIVATE " -pthread")
  elseif(dependency STREQUAL "ICU::uc")
    string(APPEND VORLEX_FIND_DEPENDENCIES "find_dependency(ICU COMPONENTS uc)\n")
    string(APPEND VORLEX_LIBS_PRIVATE " -licuuc")
  elseif(dependency MATCHES "/lib([^/]+)\\.(so|a)$")
    # A library found by its file (libdeflate): the export names the file.
    string(APPEND VORLEX_LIBS_PRIVATE " -l${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "libvorlex.a: no rule for its dependency ${dependency}")
  endif()
endforeach()
configure_package_config_file(cmake/vorlexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vorlexConfig.cmake INSTALL_DESTINATION ${vorlex_cmake_dir})
# A release of the same major version keeps the ABI (VORLEX_SOVERSION).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vorlexConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vorlexConfig.cmake
              ${PROJECT_BINARY_DIR}/vorlexConfigVersion.cmake
        DESTINATION ${vorlex_cmake_dir} COMPONENT development)

# vorlex.pc names the prefix installed under, known only when installing
# (cmake --install --prefix, CPack).
set(prefix "@prefix@")
configure_file(cmake/vorlex.pc.in ${PROJECT_BINARY_DIR}/vorlex.pc.in @ONLY)
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/vorlex.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/vorlex.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
       FILES \"${PROJECT_BINARY_DIR}/pkgconfig/vorlex.pc\")
" COMPONENT development)

# Debian's copyright file of each package (cmake/packaging.cmake).
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvorlex${VORLEX_SOVERSION}
        RENAME copyright COMPONENT library_copyright EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvorlex-dev
        RENAME copyright COMPONENT development_copyright EXCLUDE_FROM_ALL)
