# Each folder of src/ is one layer and one library. A layer sees the headers
# of its own folder and of the layers it links, and nothing else: its include
# directory holds a link to its own folder only, and the include directories
# of what it links come with them. An include that runs back up therefore
# fails to build.
function(vorlex_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;LINKS")
  set(view ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${view}/${name} SYMBOLIC)
  endif()
  if(layer_SOURCES)
    add_library(vorlex_${name} STATIC ${layer_SOURCES})
    target_include_directories(vorlex_${name} PUBLIC ${view})
    target_link_libraries(vorlex_${name} PUBLIC ${layer_LINKS})
  else()
    add_library(vorlex_${name} INTERFACE)
    target_include_directories(vorlex_${name} INTERFACE ${view})
    target_link_libraries(vorlex_${name} INTERFACE ${layer_LINKS})
  endif()
endfunction()
