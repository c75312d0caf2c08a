# verbalo_add_test(NAME tst_<topic> LABELS label... SOURCES tst_<topic>.cpp [helper.h...]
#                  [LIBRARIES library...] [TIMEOUT seconds])
# One Qt Test executable, registered with CTest under its labels (unit, gui, integration,
# keychain, x11, audio). It links the test support (fakes, fixtures, and the whole app below
# them) unless LIBRARIES names what it links instead. Paths reach it through its environment
# (VERBALO_TEST_ENVIRONMENT, read with tests/support/test_paths.h), not through its compile
# line, so its objects are the same in every checkout.
set(VERBALO_TEST_ENVIRONMENT
  "VERBALO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "VERBALO_FIXTURES_DIR=${CMAKE_SOURCE_DIR}/tests/fixtures"
  "VERBALO_CONFIG=${CMAKE_SOURCE_DIR}/resources/Config.plist"
  "VERBALO_BACKEND_EXECUTABLE=$<TARGET_FILE:verbalo-backend>"
  "VERBALO_APP_EXECUTABLE=$<TARGET_FILE:verbalo>"
  "VERBALO_X11_TEST_CLIENT=$<TARGET_FILE:x11_test_client>"
  "VERBALO_BARE_WINDOW_EXECUTABLE=$<TARGET_FILE:bare_qt_window>"
  "VERBALO_APP_ICONS_EXECUTABLE=$<TARGET_FILE:app_icons>"
  "VERBALO_BUILD_DIR=${CMAKE_BINARY_DIR}"
  "CMAKE_COMMAND=${CMAKE_COMMAND}")

function(verbalo_add_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VERBALO_WARNINGS})
  if(NOT ARG_LIBRARIES)
    set(ARG_LIBRARIES verbalo_test_support)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${VERBALO_TEST_ENVIRONMENT}")
  # Tests on the one X server take turns: focus and stacking are shared.
  if("x11" IN_LIST ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK x11_display)
  endif()
  # So do those on the one sound server: what one plays, another would record.
  if("audio" IN_LIST ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK sound_server)
  endif()
endfunction()
