# How the trees are compiled quickly: through a compiler cache kept outside the clone, and
# the test trees with the optimisation their sanitizers need.

# ccache, when installed (scripts/setup installs it). Its cache is the user's (CCACHE_DIR,
# else ~/.cache/ccache), so a second clone on the same machine - a developer's or CI's -
# reuses what the first compiled. Paths under the clone are hashed relative to it and the
# build folder is left out of the hash, so the clone's folder does not matter; an object
# taken from the cache names the folder of the clone that compiled it in its debug
# information. Precompiled headers need the sloppiness named here. Not the fuzz tree: this
# ccache does not know clang's -fsanitize-ignorelist, so an edited list would not make a
# new object, and the tree is small.
option(VARNIK_DERLEME_ONBELLEGI "compile through ccache when it is installed" ON)
find_program(VARNIK_CCACHE ccache)
if(VARNIK_DERLEME_ONBELLEGI AND VARNIK_CCACHE AND NOT VARNIK_YALNIZ_FUZZ)
  set(_onbellek ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${VARNIK_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_onbellek})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_onbellek})
endif()

# The sanitizer trees run tests only: -O1 with line tables is what the sanitizers' reports
# need (file, line and inlined frames) at about half the compile time of -O2 -g. The
# Windows tree, the product's build, keeps its flags; so does the fuzz tree, whose runs
# count executions.
if(VARNIK_SANITIZE AND NOT VARNIK_YALNIZ_FUZZ)
  foreach(_dil C CXX)
    set(CMAKE_${_dil}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
endif()

# ThreadSanitizer does not model std::atomic_thread_fence, and GCC warns at every one. Asio
# puts such fences only around handlers that run on the thread that just took them from
# a mutex-guarded queue (the scheduler's, the reactor's, a strand's) or that run inline on
# the calling thread: the mutex already orders them, and the sanitizer sees the mutex.
# Without the fences it checks exactly that ordering, and the build stays free of warnings.
if(VARNIK_SANITIZE MATCHES "thread")
  add_compile_definitions(BOOST_ASIO_DISABLE_FENCED_BLOCK)
endif()

# Test code - the tests, their peers in sim/ and GoogleTest - is no part of the product:
# in every tree it is built at -O1 with line tables, the Windows tree's included, while the
# libraries under test keep their tree's flags. Called at the head of those folders.
macro(varnik_test_kodu_derlemesi)
  foreach(_dil C CXX)
    set(CMAKE_${_dil}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
endmacro()
