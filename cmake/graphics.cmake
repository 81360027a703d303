# FreeType under the graphics layer. Its headers serve both builds. The host links Debian's
# static library, as the firmware does: the layer registers FreeType's modules by hand, and the
# shared library does not export their classes. libpng, zlib and brotli are what it pulls in.
find_path(VORN_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
target_include_directories(vorn_graphics SYSTEM PUBLIC ${VORN_FREETYPE_INCLUDE})

if(NOT VORN_FIRMWARE)
  find_library(VORN_FREETYPE_LIBRARY NAMES libfreetype.a REQUIRED)
  find_library(VORN_PNG_LIBRARY NAMES libpng16.a REQUIRED)
  find_library(VORN_ZLIB_LIBRARY NAMES libz.a REQUIRED)
  find_library(VORN_BROTLIDEC_LIBRARY NAMES libbrotlidec.a REQUIRED)
  find_library(VORN_BROTLICOMMON_LIBRARY NAMES libbrotlicommon.a REQUIRED)
  target_link_libraries(vorn_graphics PUBLIC ${VORN_FREETYPE_LIBRARY} ${VORN_PNG_LIBRARY} ${VORN_ZLIB_LIBRARY}
                        ${VORN_BROTLIDEC_LIBRARY} ${VORN_BROTLICOMMON_LIBRARY} m)
endif()
