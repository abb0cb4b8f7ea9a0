# The chosen libraries. Natively they come from Debian's packages as usual; for the
# cross build only the include folders of the header-only ones are exposed to mingw,
# never the host's whole /usr/include.
find_package(Threads REQUIRED)

# The one platform choice: names the _posix/_windows half of every file pair.
if(WIN32)
  set(VARNIK_PLATFORM windows)
else()
  set(VARNIK_PLATFORM posix)
endif()

add_library(varnik_deps INTERFACE)

if(WIN32)
  set(_inc ${CMAKE_BINARY_DIR}/deps-include)
  file(MAKE_DIRECTORY ${_inc})
  foreach(_lib boost rapidjson fmt spdlog)
    if(NOT EXISTS ${_inc}/${_lib})
      file(CREATE_LINK /usr/include/${_lib} ${_inc}/${_lib} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(varnik_deps SYSTEM INTERFACE ${_inc})
  target_compile_definitions(varnik_deps INTERFACE
    FMT_HEADER_ONLY SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL SPDLOG_WCHAR_FILENAMES
    NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 UNICODE _UNICODE)
  target_compile_options(varnik_deps INTERFACE -Wa,-mbig-obj)
  target_link_libraries(varnik_deps INTERFACE ws2_32 mswsock)
  # GCC 12's libstdc++ implements std::binary_semaphore over an atomic wait that, without
  # futexes, can miss a wake-up; std::stop_callback's destructor waits on one, so a stop
  # request racing with a waiter's return (condition_variable_any with a stop_token,
  # jthread) could hang for ever. The POSIX semaphores of winpthreads do not miss it.
  add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)
  # One self-contained executable: no mingw runtime DLLs to ship beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)

  # GoogleTest for the Windows target is built from Debian's source package.
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  block()
    varnik_test_kodu_derlemesi()
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endblock()
else()
  find_package(fmt REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
  find_package(Boost 1.74 REQUIRED)
  target_link_libraries(varnik_deps INTERFACE fmt::fmt spdlog::spdlog Boost::headers Threads::Threads)
  target_compile_definitions(varnik_deps INTERFACE SPDLOG_FMT_EXTERNAL)
endif()
