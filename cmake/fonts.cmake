# Setup's fonts, cut at build time from Debian's fonts-wqy-microhei (a Droid-derived face whose two
# faces, proportional and fixed-width, cover all nine languages) with fontTools (Debian's
# python3-fonttools). Never committed.
#  - the embedded font ("DroidSans.ttf" of the toolkit's file layer): the setup driver's image
#    embeds it, and the host build reads it from here in its place;
#  - the three GUI fonts that the front end reads from the setup volume by file GUID (the volume
#    manifest, driver/setup_volume.json, names them): two proportional, and a fixed-width one for
#    screens that align columns with blanks.
# The firmware has no per-glyph fallback, so every one of them holds the Latin, Greek and Cyrillic
# letters, the signs and arrows, and every character of every translation; the build stops when the
# source lacks one of those.
find_file(VORN_FONT_SOURCE wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH REQUIRED)
set(VORN_FONT_FACE_PROPORTIONAL 0)
set(VORN_FONT_FACE_FIXED 1)  # "WenQuanYi Micro Hei Mono"
set(VORN_FONTS_DIR ${CMAKE_BINARY_DIR}/generated/fonts)
set(VORN_EMBEDDED_FONT ${VORN_FONTS_DIR}/DroidSans.ttf)
set(VORN_GUI_FONT ${VORN_FONTS_DIR}/gui.ttf)
set(VORN_GUI_FIXED_FONT ${VORN_FONTS_DIR}/gui_fixed.ttf)
set(VORN_LATIN_UNICODES "U+0020-007E,U+00A0-024F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2193")
set(VORN_SETUP_UNICODES "${VORN_LATIN_UNICODES},U+0370-03FF,U+0400-04FF")

# The characters of every text setup shows in any language: the string table, its translations and
# the board's own string tables.
file(GLOB VORN_FONT_TEXT_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/resources/strings/strings.toml ${CMAKE_SOURCE_DIR}/resources/strings/*.po
     ${CMAKE_SOURCE_DIR}/board/forms/*strings*.cpp)
set(VORN_SETUP_TEXT ${VORN_FONTS_DIR}/setup_text.txt)
add_custom_command(OUTPUT ${VORN_SETUP_TEXT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/font_text.py collect --output ${VORN_SETUP_TEXT}
          ${VORN_FONT_TEXT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/font_text.py ${VORN_FONT_TEXT_SOURCES}
  COMMENT "Gathering the characters of setup's texts"
  VERBATIM)

# vorn_font_subset(OUTPUT [FACE n] [UNICODES ranges] [TEXT_FILE file] [CHECK_TEXT file]): face n
# (default 0) of the source, cut down; CHECK_TEXT fails the build when the result lacks a
# character of that file.
function(vorn_font_subset output)
  cmake_parse_arguments(SUBSET "" "FACE;UNICODES;TEXT_FILE;CHECK_TEXT" "" ${ARGN})
  if(NOT DEFINED SUBSET_FACE)
    set(SUBSET_FACE ${VORN_FONT_FACE_PROPORTIONAL})
  endif()
  set(selection)
  set(depends ${VORN_FONT_SOURCE})
  if(SUBSET_UNICODES)
    list(APPEND selection --unicodes=${SUBSET_UNICODES})
  endif()
  if(SUBSET_TEXT_FILE)
    list(APPEND selection --text-file=${SUBSET_TEXT_FILE})
    list(APPEND depends ${SUBSET_TEXT_FILE})
  endif()
  set(check)
  if(SUBSET_CHECK_TEXT)
    set(check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/font_text.py check ${output} ${SUBSET_CHECK_TEXT}
              --font-number=0 --remove-on-failure)
    list(APPEND depends ${SUBSET_CHECK_TEXT} ${CMAKE_SOURCE_DIR}/tools/font_text.py)
  endif()
  get_filename_component(name ${output} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORN_FONTS_DIR}
    COMMAND ${Python3_EXECUTABLE} -m fontTools.subset ${VORN_FONT_SOURCE} --font-number=${SUBSET_FACE} ${selection}
            --output-file=${output}
    ${check}
    DEPENDS ${depends}
    COMMENT "Subsetting ${name}"
    VERBATIM)
endfunction()

foreach(font IN ITEMS EMBEDDED GUI GUI_FIXED)
  set(face ${VORN_FONT_FACE_PROPORTIONAL})
  if(font STREQUAL "GUI_FIXED")
    set(face ${VORN_FONT_FACE_FIXED})
  endif()
  vorn_font_subset(${VORN_${font}_FONT} FACE ${face} UNICODES ${VORN_SETUP_UNICODES}
                   TEXT_FILE ${VORN_SETUP_TEXT} CHECK_TEXT ${VORN_SETUP_TEXT})
endforeach()
set(VORN_GUI_FONTS ${VORN_GUI_FONT} ${VORN_GUI_FIXED_FONT})
add_custom_target(vorn_fonts ALL DEPENDS ${VORN_EMBEDDED_FONT} ${VORN_GUI_FONTS})

if(NOT VORN_FIRMWARE)
  add_dependencies(vorn_platform vorn_fonts)
  target_compile_definitions(vorn_platform PRIVATE VORN_HOST_EMBEDDED_FILE="${VORN_EMBEDDED_FONT}")
endif()
