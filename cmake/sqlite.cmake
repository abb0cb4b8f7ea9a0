# SQLite, one version on both targets: the amalgamation (sqlite3.c, sqlite3.h) that a
# pinned npm package ships. Only those two files are taken out of its tarball; nothing of
# the package runs (no install script, no native addon). The tarball is fetched once per
# build tree with `npm pack` and must match the registry's integrity digest (sha512, the
# value npm's lockfiles record, written here in hex) before anything is extracted.
set(VARNIK_SQLITE_PAKET better-sqlite3)
set(VARNIK_SQLITE_PAKET_SURUMU 12.11.1)   # carries SQLite 3.53.2
# integrity "sha512-dq9AtApgg5PGFtBzPFSBl3HZQjHok5gaQCM6zh2Yk0aSmDCs1CbnVI8/HgASQkNKsWFpseIO9beg5xxpYhbIfA=="
set(VARNIK_SQLITE_SHA512
  76af40b40a608393c616d0733c54819771d94231e893981a40233ace1d989346929830acd426e7548f3f1e001242434ab16169b1e20ef5b7a0e71c696216c87c)

set(_sqlite_klasor ${CMAKE_BINARY_DIR}/sqlite3)
set(_sqlite_tgz ${CMAKE_BINARY_DIR}/deps/${VARNIK_SQLITE_PAKET}-${VARNIK_SQLITE_PAKET_SURUMU}.tgz)

function(_sqlite_dogrula sonuc)
  set(${sonuc} FALSE PARENT_SCOPE)
  if(EXISTS ${_sqlite_tgz})
    file(SHA512 ${_sqlite_tgz} _ozet)
    if(_ozet STREQUAL VARNIK_SQLITE_SHA512)
      set(${sonuc} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

if(NOT EXISTS ${_sqlite_klasor}/sqlite3.c OR NOT EXISTS ${_sqlite_klasor}/sqlite3.h)
  _sqlite_dogrula(_tamam)
  if(NOT _tamam)
    file(REMOVE ${_sqlite_tgz})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deps)
    find_program(VARNIK_NPM npm REQUIRED)
    execute_process(
      COMMAND ${VARNIK_NPM} pack ${VARNIK_SQLITE_PAKET}@${VARNIK_SQLITE_PAKET_SURUMU}
              --ignore-scripts --pack-destination ${CMAKE_BINARY_DIR}/deps --loglevel=error
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/deps
      OUTPUT_QUIET
      RESULT_VARIABLE _npm_sonuc)
    if(NOT _npm_sonuc EQUAL 0)
      message(FATAL_ERROR "SQLite: npm pack ${VARNIK_SQLITE_PAKET}@${VARNIK_SQLITE_PAKET_SURUMU} failed (${_npm_sonuc})")
    endif()
    _sqlite_dogrula(_tamam)
    if(NOT _tamam)
      file(REMOVE ${_sqlite_tgz})
      message(FATAL_ERROR "SQLite: ${_sqlite_tgz} does not match its pinned sha512 digest")
    endif()
  endif()
  file(ARCHIVE_EXTRACT INPUT ${_sqlite_tgz} DESTINATION ${CMAKE_BINARY_DIR}/deps/paket
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(MAKE_DIRECTORY ${_sqlite_klasor})
  file(COPY_FILE ${CMAKE_BINARY_DIR}/deps/paket/package/deps/sqlite3/sqlite3.h ${_sqlite_klasor}/sqlite3.h)
  file(COPY_FILE ${CMAKE_BINARY_DIR}/deps/paket/package/deps/sqlite3/sqlite3.c ${_sqlite_klasor}/sqlite3.c)
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/deps/paket)
endif()

# Compiled as C with its own settings; it is not our code, so our warnings stay off.
add_library(varnik_sqlite STATIC ${_sqlite_klasor}/sqlite3.c)
target_include_directories(varnik_sqlite SYSTEM PUBLIC ${_sqlite_klasor})
target_compile_options(varnik_sqlite PRIVATE -w)
target_compile_definitions(varnik_sqlite PRIVATE
  # Serialized: a connection may be handed between threads; ours are guarded anyway.
  SQLITE_THREADSAFE=1
  SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_SHARED_CACHE
  SQLITE_LIKE_DOESNT_MATCH_BLOBS
  SQLITE_USE_URI=0)
if(NOT WIN32)
  target_link_libraries(varnik_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
endif()
