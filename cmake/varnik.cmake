# varnik_test(NAME SOURCES ... [LIBS ...] [PCH header ...]): one GoogleTest executable, one
# ctest entry. On the Windows target ctest runs it under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR.
#
# Its sources start from GoogleTest and the standard library precompiled once per tree
# (varnik_test_pch) and shared by every test program; a program whose sources all parse
# a heavy header of their own (Beast in the HTTP tests) names it under PCH and gets a
# precompiled header of its own with that header added.
function(varnik_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PCH" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_PCH)
    target_precompile_headers(${name} PRIVATE ${VARNIK_TEST_PCH_BASLIKLARI} ${T_PCH})
  else()
    varnik_test_pch(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
endfunction()

set(VARNIK_TEST_PCH_BASLIKLARI
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <optional> <sstream> <string> <string_view> <thread> <vector>)

# varnik_test_pch(TARGET): a GoogleTest program made without varnik_test takes the shared
# precompiled header. It is built by a library of one empty source that exists for it,
# with the compile settings every test program has: the trees' flags and GoogleTest's
# (GCC refuses a precompiled header made with a macro that the program lacks). On
# Windows every test program has the libraries' settings too, which the system headers
# that GoogleTest includes there depend on; natively the simulator's tests go without.
function(varnik_test_pch target)
  if(NOT TARGET varnik_test_pch)
    _varnik_test_pch_kutuphanesi()
  endif()
  target_precompile_headers(${target} REUSE_FROM varnik_test_pch)
endfunction()

function(_varnik_test_pch_kutuphanesi)
  set(_kaynak ${CMAKE_BINARY_DIR}/varnik_test_pch.cpp)
  file(CONFIGURE OUTPUT ${_kaynak} CONTENT "// Only the precompiled header of the tests is built from this file.\n")
  add_library(varnik_test_pch STATIC ${_kaynak})
  target_link_libraries(varnik_test_pch PUBLIC GTest::gtest GTest::gmock Threads::Threads)
  if(WIN32)
    target_link_libraries(varnik_test_pch PUBLIC varnik_deps)
  endif()
  target_precompile_headers(varnik_test_pch PRIVATE ${VARNIK_TEST_PCH_BASLIKLARI})
endfunction()

# varnik_node_test(NAME [KOPRU] [TIMEOUT s] COMMAND ...): a test that Node.js runs (node
# or npx first in COMMAND), from the repository root, where its scripts find the npm
# packages that scripts/setup installs (npm ci). KOPRU: the script drives the real
# program and a simulated scale, so it is given --varnik and --terazi-sim (on the Windows
# target varnik.exe and the native terazi-sim next door) and is registered only when the
# program and the stand-in library are targets of this tree.
function(varnik_node_test name)
  cmake_parse_arguments(T "KOPRU" "TIMEOUT" "COMMAND" ${ARGN})
  set(_komut ${T_COMMAND})
  if(T_KOPRU)
    if(NOT TARGET varnik OR NOT TARGET SDLSYNC)
      message(STATUS "${name} not registered: varnik or SDLSYNC is not a target yet")
      return()
    endif()
    if(WIN32)
      set(_sim ${VARNIK_NATIVE_BIN}/terazi-sim)
    elseif(TARGET terazi-sim)
      set(_sim $<TARGET_FILE:terazi-sim>)
    else()
      message(STATUS "${name} not registered: terazi-sim is not a target yet")
      return()
    endif()
    list(APPEND _komut --varnik $<TARGET_FILE:varnik> --terazi-sim ${_sim})
  endif()
  add_test(NAME ${name} COMMAND ${_komut} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()
