# GoogleTest and GoogleMock built for the target from Debian's googletest sources
# (the Windows build, and the native sanitizer build in native/).
set(KR_GTEST_SRC /usr/src/googletest CACHE PATH "googletest source tree")
if(NOT EXISTS ${KR_GTEST_SRC}/googletest/src/gtest-all.cc)
  message(FATAL_ERROR "googletest sources not found at ${KR_GTEST_SRC} (apt-get install googletest)")
endif()

add_library(kr_gtest STATIC
  ${KR_GTEST_SRC}/googletest/src/gtest-all.cc
  ${KR_GTEST_SRC}/googlemock/src/gmock-all.cc)
target_include_directories(kr_gtest SYSTEM PUBLIC
  ${KR_GTEST_SRC}/googletest/include ${KR_GTEST_SRC}/googlemock/include)
target_include_directories(kr_gtest PRIVATE
  ${KR_GTEST_SRC}/googletest ${KR_GTEST_SRC}/googlemock)
target_compile_options(kr_gtest PRIVATE -w)

add_library(kr_gtest_main STATIC ${KR_GTEST_SRC}/googlemock/src/gmock_main.cc)
target_link_libraries(kr_gtest_main PUBLIC kr_gtest)
target_compile_options(kr_gtest_main PRIVATE -w)

# Under Wine a test program marks its start and its end for the runner
# (build/wine-run, scripts/wine-run.md): a program that ended without them
# fails, unless Wine's loader says that it could not start it (it is then
# started once more).
if(WIN32)
  add_library(kr_start_mark OBJECT ${CMAKE_SOURCE_DIR}/tests/support/StartMark.cpp)
endif()

# kr_set_test_labels(test labels...): every test carries one or more of
#   unit  needs no device host and shows no window
#   sim   starts a device host (simulated boards)
#   ui    shows windows and drives them
# so that `ctest -L unit` runs the fast ones alone.
function(kr_set_test_labels test)
  if(NOT ARGN)
    message(FATAL_ERROR "Test ${test} has no LABELS (unit, sim, ui)")
  endif()
  foreach(label ${ARGN})
    if(NOT label MATCHES "^(unit|sim|ui)$")
      message(FATAL_ERROR "Test ${test}: unknown label ${label} (unit, sim, ui)")
    endif()
  endforeach()
  set_tests_properties(${test} PROPERTIES LABELS "${ARGN}")
endfunction()

# kr_add_gtest(name sources... LIBS libs... LABELS unit|sim|ui... [TIMEOUT seconds]):
# a test executable run by CTest (through Wine in the Windows build).
function(kr_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kr_gtest_main)
  if(TARGET wineprefix)
    add_dependencies(${name} wineprefix)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(WIN32)
    target_link_libraries(${name} PRIVATE kr_start_mark)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT KR_MARKS_START=1)
  endif()
  kr_set_test_labels(${name} ${T_LABELS})
endfunction()
