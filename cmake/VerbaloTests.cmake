# verbalo_add_test(NAME tst_<topic> LABELS label... SOURCES tst_<topic>.cpp [helper.h...]
#                  [LIBRARIES library...] [TIMEOUT seconds] [GROUPS name:function,function...])
# One Qt Test executable, registered with CTest under its labels (unit, gui, integration,
# keychain, x11, audio). It links the test support (fakes, fixtures, and the whole app below
# them) unless LIBRARIES names what it links instead. Paths reach it through its environment
# (VERBALO_TEST_ENVIRONMENT, read with tests/support/test_paths.h), not through its compile
# line, so its objects are the same in every checkout.
# GROUPS registers a long executable as several CTest tests, tst_<topic>_<name>, each running
# the test functions it names, so that they run side by side; every test function of the first
# source must be in a group.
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
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBRARIES;GROUPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VERBALO_WARNINGS})
  if(NOT ARG_LIBRARIES)
    set(ARG_LIBRARIES verbalo_test_support)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_GROUPS)
    verbalo_register_test(${ARG_NAME} ${ARG_NAME} "${ARG_LABELS}" ${ARG_TIMEOUT})
    return()
  endif()
  list(GET ARG_SOURCES 0 source)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${source} text)
  string(REGEX MATCHALL "\n    void [A-Za-z0-9]+\\(\\)" declared "${text}")
  set(grouped "")
  foreach(group IN LISTS ARG_GROUPS)
    string(REPLACE ":" ";" parts "${group}")
    list(GET parts 0 group_name)
    list(GET parts 1 functions)
    string(REPLACE "," ";" functions "${functions}")
    list(APPEND grouped ${functions})
    verbalo_register_test(${ARG_NAME}_${group_name} ${ARG_NAME} "${ARG_LABELS}" ${ARG_TIMEOUT} ${functions})
  endforeach()
  foreach(declaration IN LISTS declared)
    string(STRIP "${declaration}" declaration)
    string(REGEX REPLACE "^void ([A-Za-z0-9]+)\\(\\)$" "\\1" function "${declaration}")
    if(NOT function MATCHES "_data$|^(init|cleanup)(TestCase)?$" AND NOT function IN_LIST grouped)
      message(FATAL_ERROR "${ARG_NAME}: the test function ${function} is in no group")
    endif()
  endforeach()
endfunction()

# One CTest test running the executable (with the test functions given, or all of them).
function(verbalo_register_test name executable labels timeout)
  add_test(NAME ${name} COMMAND ${executable} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${VERBALO_TEST_ENVIRONMENT}")
  # Tests on the one X server take turns: focus and stacking are shared.
  if("x11" IN_LIST labels)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11_display)
  endif()
  # So do those on the one sound server: what one plays, another would record.
  if("audio" IN_LIST labels)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK sound_server)
  endif()
endfunction()
