# VARNIK_SURUM: the program's version as the status route shows it, set once here: the
# project's version, and the short commit when the tree is a git checkout. A new commit
# or checkout moves git's HEAD log, which makes the build configure itself again.
set(VARNIK_SURUM ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _git_sonuc ERROR_QUIET)
  if(_git_sonuc EQUAL 0 AND _commit)
    set(VARNIK_SURUM "${PROJECT_VERSION}+${_commit}")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _head_gunlugu OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_head_gunlugu AND EXISTS ${_head_gunlugu})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_head_gunlugu})
    endif()
  endif()
endif()
