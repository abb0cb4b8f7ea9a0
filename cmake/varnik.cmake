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
# with the compile settings every test program has (the trees' flags, GoogleTest's).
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
  target_link_libraries(varnik_test_pch PUBLIC varnik_deps GTest::gtest GTest::gmock)
  target_precompile_headers(varnik_test_pch PRIVATE ${VARNIK_TEST_PCH_BASLIKLARI})
endfunction()
