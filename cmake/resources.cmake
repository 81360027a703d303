# The generated half of the resources layer. The driver's strings: tools/strings.py turns the table
# and the gettext files in resources/strings/ into the HII package list that the firmware image
# carries in its resource section (VORN_STRINGS_HPK) and the header of named tokens
# (resources/string_tokens.h), which every layer that names a string includes. A string that some
# language lacks fails the build, so no screen shows English in the middle of a translation.
set(VORN_STRINGS_TABLE ${CMAKE_SOURCE_DIR}/resources/strings/strings.toml)
file(GLOB VORN_STRINGS_PO CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/strings/*.po)
set(VORN_STRINGS_HPK ${CMAKE_BINARY_DIR}/generated/resources/strings.hpk)
set(VORN_STRING_TOKENS_H ${CMAKE_BINARY_DIR}/generated/resources/string_tokens.h)

add_custom_command(
  OUTPUT ${VORN_STRINGS_HPK} ${VORN_STRING_TOKENS_H}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/strings.py ${VORN_STRINGS_TABLE}
          --package-list ${VORN_STRINGS_HPK} --header ${VORN_STRING_TOKENS_H} --require-complete
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/strings.py ${VORN_STRINGS_TABLE} ${VORN_STRINGS_PO}
  COMMENT "Building the driver's string packages"
  VERBATIM)
add_custom_target(vorn_strings ALL DEPENDS ${VORN_STRINGS_HPK} ${VORN_STRING_TOKENS_H})

# Everything above the resources layer links it, so this orders the header before their sources.
add_dependencies(vorn_resources vorn_strings)

# The setup driver's image carries the package list in its resource section.
set(VORN_HII_PACKAGE_LIST ${VORN_STRINGS_HPK})
set(VORN_HII_PACKAGE_LIST_DEPENDS vorn_strings)
