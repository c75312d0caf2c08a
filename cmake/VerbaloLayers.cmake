# verbalo_add_layer(target FOLDERS folder... [LINK lower-layer])
# One layer of the app: a library of every source under src/<folder>/ for its folders. Its headers
# are reached as "<folder>/<file>.h" through an include directory in the build tree that holds a
# link to each of its folders and nothing else, so a target sees the headers of its own layer and
# of the layers it links, never those of a higher one.
#
# verbalo_feature_folders(variable)
# Sets the variable to the folders of src/ that are not core, platform, api, ui or app.
#
# Header rule: a header that declares Q_OBJECT and has a .cpp beside it is compiled by that .cpp,
# which ends with #include "moc_<name>.cpp". Configuring fails otherwise, naming the file: the
# moc output would land in one file that every such header change recompiles.

set(VERBALO_LAYER_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/layers)
set(VERBALO_LOWER_LAYER_FOLDERS core platform api ui app)

function(verbalo_feature_folders variable)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*)
  set(folders)
  foreach(entry ${entries})
    get_filename_component(name ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND NOT name IN_LIST VERBALO_LOWER_LAYER_FOLDERS)
      list(APPEND folders ${name})
    endif()
  endforeach()
  list(SORT folders)
  set(${variable} ${folders} PARENT_SCOPE)
endfunction()

function(verbalo_check_moc_includes sources)
  foreach(header ${sources})
    if(NOT header MATCHES "\\.h$")
      continue()
    endif()
    string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
    if(NOT EXISTS ${source})
      continue()
    endif()
    file(STRINGS ${header} declares REGEX "^[ \t]*Q_OBJECT")
    if(NOT declares)
      continue()
    endif()
    get_filename_component(name ${header} NAME_WE)
    file(STRINGS ${source} includes REGEX "^#include \"moc_${name}\\.cpp\"")
    if(NOT includes)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
      message(FATAL_ERROR "${shown}: its header declares Q_OBJECT; end the file with #include \"moc_${name}.cpp\"")
    endif()
  endforeach()
endfunction()

function(verbalo_add_layer target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LINK" ${ARGN})
  set(include_root ${VERBALO_LAYER_INCLUDE_ROOT}/${target})
  file(MAKE_DIRECTORY ${include_root})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${include_root}/${folder} SYMBOLIC)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND sources ${folder_sources})
  endforeach()
  verbalo_check_moc_includes("${sources}")
  add_library(${target} ${sources})
  target_include_directories(${target} PUBLIC ${include_root})
  target_compile_options(${target} PRIVATE ${VERBALO_WARNINGS})
  if(ARG_LINK)
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
  endif()
  if(BUILD_SHARED_LIBS)
    install(TARGETS ${target} LIBRARY DESTINATION ${VERBALO_INSTALL_LIBDIR})
  endif()
endfunction()
