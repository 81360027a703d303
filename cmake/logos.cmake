# The board's logos: drawn as SVG in resources/pictures/, rendered at build time by librsvg and
# converted by ImageMagick into the formats the POST screen reads (a baseline 4:2:0 JFIF JPEG, and
# uncompressed 8-bit BMPs). Never committed; the setup volume packs them.
find_program(VORN_RSVG_CONVERT rsvg-convert REQUIRED)  # Debian's librsvg2-bin
find_program(VORN_IMAGEMAGICK_CONVERT convert REQUIRED)  # Debian's imagemagick
set(VORN_LOGOS_DIR ${CMAKE_BINARY_DIR}/generated/pictures)

set(VORN_JPEG_LOGO_OPTIONS -strip -colorspace sRGB -type TrueColor -sampling-factor 2x2 -quality 92 -interlace none)
set(VORN_BMP_LOGO_OPTIONS -strip -background black -alpha remove -colors 256 -type Palette -compress None)

# vorn_logo(SVG WIDTH HEIGHT OUTPUT FORMAT OPTIONS...): one picture at the given size.
set(VORN_LOGOS)
function(vorn_logo svg width height output format)
  get_filename_component(name ${output} NAME_WE)
  set(rendered ${VORN_LOGOS_DIR}/${name}.png)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORN_LOGOS_DIR}
    COMMAND ${VORN_RSVG_CONVERT} -w ${width} -h ${height} -b black -o ${rendered} ${CMAKE_SOURCE_DIR}/${svg}
    COMMAND ${VORN_IMAGEMAGICK_CONVERT} ${rendered} ${ARGN} ${format}:${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/${svg}
    COMMENT "Rendering ${name}"
    VERBATIM)
  set(VORN_LOGOS ${VORN_LOGOS} ${output} PARENT_SCOPE)
endfunction()

vorn_logo(resources/pictures/vorn_logo.svg 640 320 ${VORN_LOGOS_DIR}/quiet_boot_logo.jpg JPEG ${VORN_JPEG_LOGO_OPTIONS})
vorn_logo(resources/pictures/vorn_logo.svg 960 480 ${VORN_LOGOS_DIR}/large_screen_logo.bmp BMP3 ${VORN_BMP_LOGO_OPTIONS})
vorn_logo(resources/pictures/vorn_text_logo.svg 198 38 ${VORN_LOGOS_DIR}/text_post_logo.bmp BMP3 ${VORN_BMP_LOGO_OPTIONS})
add_custom_target(vorn_logos ALL DEPENDS ${VORN_LOGOS})

