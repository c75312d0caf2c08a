# verbalo_add_test(NAME name LABELS label... SOURCES file... [LIBRARIES lib...])
# One Qt Test executable, registered with CTest under its labels
# (unit, gui, integration, keychain, x11, audio).
function(verbalo_add_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VERBALO_WARNINGS})
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${ARG_NAME} PRIVATE
    VERBALO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VERBALO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    VERBALO_BACKEND_EXECUTABLE="$<TARGET_FILE:verbalo-backend>"
    VERBALO_APP_EXECUTABLE="$<TARGET_FILE:verbalo>")
  if(NOT ARG_LIBRARIES)
    set(ARG_LIBRARIES verbalo_core)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} verbalo_test_support Qt6::Test Qt6::HttpServer)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Tests read the shipped configuration, named explicitly: the app itself never looks in the sources.
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "VERBALO_CONFIG=${CMAKE_SOURCE_DIR}/resources/Config.plist")
  # Tests on the one X server take turns: focus and stacking are shared.
  if("x11" IN_LIST ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK x11_display)
  endif()
endfunction()
