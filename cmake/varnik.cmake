# varnik_test(NAME SOURCES ... [LIBS ...]): one GoogleTest executable, one ctest entry.
# On the Windows target ctest runs it under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
function(varnik_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()
