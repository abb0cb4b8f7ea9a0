# A file of the source tree built into the program as text: an HTML page, for instance,
# kept as a file of its own so that the tools for its kind can read it.
#
# varnik_gomulu_metin(TARGET FILE NAMESPACE NAME) adds to TARGET a source, made at build
# time, that defines `const std::string_view NAME` in NAMESPACE with FILE's bytes; the
# code that serves it declares it `extern`. Every byte is written as an escape, so
# the file may hold anything, and the source is made again whenever FILE changes.
#
# Run as a script (cmake -P), this file makes that source: -DGIRDI=FILE -DCIKTI=SOURCE
# -DAD_ALANI=NAMESPACE -DAD=NAME.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${GIRDI}" _hex HEX)
  # 32 bytes to a line; each byte "\xNN", so no escape runs into the next one.
  string(REPEAT "[0-9a-f][0-9a-f]" 32 _satir)
  string(REGEX REPLACE "(${_satir})" "\\1\n" _hex "${_hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" _hex "${_hex}")
  string(REGEX REPLACE "\n$" "" _hex "${_hex}")
  string(REPLACE "\n" "\"\n    \"" _hex "${_hex}")
  get_filename_component(_ad "${GIRDI}" NAME)
  file(SIZE "${GIRDI}" _boy)
  set(_metin "// Made by the build from ${_ad}; edit that file, not this one.\n#include <string_view>\n\n")
  string(APPEND _metin "namespace ${AD_ALANI} {\n\nextern const std::string_view ${AD};\n")
  string(APPEND _metin "const std::string_view ${AD}{\n    \"${_hex}\",\n    ${_boy}};\n\n}  // namespace ${AD_ALANI}\n")
  file(WRITE "${CIKTI}" "${_metin}")
  return()
endif()

set(VARNIK_GOMULU_BETIGI ${CMAKE_CURRENT_LIST_FILE})

function(varnik_gomulu_metin hedef dosya ad_alani ad)
  get_filename_component(_girdi ${dosya} ABSOLUTE)
  get_filename_component(_ad ${dosya} NAME)
  string(MAKE_C_IDENTIFIER ${_ad} _ad)
  set(_cikti ${CMAKE_CURRENT_BINARY_DIR}/gomulu/${_ad}.cpp)
  add_custom_command(
    OUTPUT ${_cikti}
    COMMAND ${CMAKE_COMMAND} -DGIRDI=${_girdi} -DCIKTI=${_cikti} -DAD_ALANI=${ad_alani} -DAD=${ad}
            -P ${VARNIK_GOMULU_BETIGI}
    DEPENDS ${_girdi} ${VARNIK_GOMULU_BETIGI}
    COMMENT "Embedding ${dosya}"
    VERBATIM)
  target_sources(${hedef} PRIVATE ${_cikti})
endfunction()
