# The driver's embedded font ("DroidSans.ttf" of the toolkit's file layer): the Latin letters,
# punctuation and arrows of Debian's fonts-wqy-microhei, a Droid-derived face, subset at build time
# with fontTools (Debian's python3-fonttools). Never committed; the setup driver's image embeds it,
# and the host build reads it from here in its place.
find_file(VORN_FONT_SOURCE wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH REQUIRED)
set(VORN_FONTS_DIR ${CMAKE_BINARY_DIR}/generated/fonts)
set(VORN_EMBEDDED_FONT ${VORN_FONTS_DIR}/DroidSans.ttf)
set(VORN_LATIN_UNICODES "U+0020-007E,U+00A0-024F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2193")

# vorn_font_subset(OUTPUT UNICODES ranges | TEXT_FILE file): face 0 of the source, cut down.
function(vorn_font_subset output)
  cmake_parse_arguments(SUBSET "" "UNICODES;TEXT_FILE" "" ${ARGN})
  set(selection)
  set(depends ${VORN_FONT_SOURCE})
  if(SUBSET_UNICODES)
    list(APPEND selection --unicodes=${SUBSET_UNICODES})
  endif()
  if(SUBSET_TEXT_FILE)
    list(APPEND selection --text-file=${SUBSET_TEXT_FILE})
    list(APPEND depends ${SUBSET_TEXT_FILE})
  endif()
  get_filename_component(name ${output} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORN_FONTS_DIR}
    COMMAND ${Python3_EXECUTABLE} -m fontTools.subset ${VORN_FONT_SOURCE} --font-number=0 ${selection}
            --output-file=${output}
    DEPENDS ${depends}
    COMMENT "Subsetting ${name}"
    VERBATIM)
endfunction()

vorn_font_subset(${VORN_EMBEDDED_FONT} UNICODES ${VORN_LATIN_UNICODES})
add_custom_target(vorn_fonts ALL DEPENDS ${VORN_EMBEDDED_FONT})

if(NOT VORN_FIRMWARE)
  add_dependencies(vorn_platform vorn_fonts)
  target_compile_definitions(vorn_platform PRIVATE VORN_HOST_EMBEDDED_FILE="${VORN_EMBEDDED_FONT}")
endif()
