# The setup's pictures: resources/pictures/manifest.toml, drawn from SVG or parametric families by
# tools/pictures.py and rendered by librsvg into PNG. Pictures by id are packed into the picture
# file the board's provider serves; pictures by file GUID become volume files of their own. The
# generated volume.json is included by driver/setup_volume.json, and the header of picture names
# (resources/picture_ids.h) is what the code names pictures by. Never committed.
find_program(VORN_RSVG_CONVERT rsvg-convert REQUIRED)  # Debian's librsvg2-bin
set(VORN_PICTURES_DIR ${CMAKE_BINARY_DIR}/generated/pictures/gui)
set(VORN_PICTURES_MANIFEST ${CMAKE_SOURCE_DIR}/resources/pictures/manifest.toml)
file(GLOB_RECURSE VORN_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/pictures/*.svg)

add_custom_command(
  OUTPUT ${VORN_PICTURES_DIR}/volume.json ${VORN_PICTURES_DIR}/picture_file.bin
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/pictures.py ${VORN_PICTURES_MANIFEST} -o ${VORN_PICTURES_DIR}
  DEPENDS ${VORN_PICTURES_MANIFEST} ${CMAKE_SOURCE_DIR}/tools/pictures.py ${VORN_PICTURE_SOURCES}
  COMMENT "Rendering the setup's pictures"
  VERBATIM)
add_custom_target(vorn_pictures ALL DEPENDS ${VORN_PICTURES_DIR}/volume.json)

set(VORN_PICTURE_IDS_H ${CMAKE_BINARY_DIR}/generated/resources/picture_ids.h)
add_custom_command(
  OUTPUT ${VORN_PICTURE_IDS_H}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/pictures.py ${VORN_PICTURES_MANIFEST} --header ${VORN_PICTURE_IDS_H}
  DEPENDS ${VORN_PICTURES_MANIFEST} ${CMAKE_SOURCE_DIR}/tools/pictures.py ${VORN_PICTURE_SOURCES}
  COMMENT "Naming the setup's pictures"
  VERBATIM)
add_custom_target(vorn_picture_ids ALL DEPENDS ${VORN_PICTURE_IDS_H})
add_dependencies(vorn_resources vorn_picture_ids)

# A contact sheet of every picture drawn, for looking at the set: `cmake --build ... -t picture_sheet`.
add_custom_target(picture_sheet
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/pictures.py ${VORN_PICTURES_MANIFEST} -o ${VORN_PICTURES_DIR}
          --sheet ${CMAKE_BINARY_DIR}/picture_sheet.png
  VERBATIM)
