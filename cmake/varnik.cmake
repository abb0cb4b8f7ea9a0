# varnik_test(NAME SOURCES ... [LIBS ...]): one GoogleTest executable, one ctest entry.
# On the Windows target ctest runs it under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
function(varnik_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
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
