# libdeflate for the Windows build. Debian has no mingw-w64 build of it, so
# scripts/windows-libdeflate.sh builds Debian's source package once into
# VORLEX_DEPS_DIR, which every Windows build tree shares, and names where it
# put it. It runs while configuring, so that the library is there before
# anything links, the plain cmake commands need nothing run first, and a
# newer libdeflate-dev on the machine is followed at the next configure.
set(VORLEX_DEPS_DIR "${PROJECT_SOURCE_DIR}/build-deps" CACHE PATH
    "Where libraries built for the Windows build are kept between builds")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR}
          bash ${PROJECT_SOURCE_DIR}/scripts/windows-libdeflate.sh ${VORLEX_DEPS_DIR}
  OUTPUT_VARIABLE libdeflate_prefix
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE libdeflate_result)
if(NOT libdeflate_result EQUAL 0)
  message(FATAL_ERROR "Building libdeflate for Windows failed "
                      "(scripts/windows-libdeflate.sh); -DVORLEX_INFLATE=zlib builds without it")
endif()
set(LIBDEFLATE_INCLUDE_DIR "${libdeflate_prefix}/include")
set(LIBDEFLATE_LIBRARY "${libdeflate_prefix}/lib/libdeflate.a")
