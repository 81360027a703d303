# The setup data: compiled at build time from readable descriptions into the build tree, never
# committed. VORN_SETUP_DATA_BLOB is the board's blob, which the volume packs into the driver's file.
set(VORN_SETUP_DATA_TOOL ${CMAKE_SOURCE_DIR}/tools/setup_data.py)
set(VORN_SETUP_DATA_BLOB ${CMAKE_BINARY_DIR}/generated/setup/board.setup)

# vorn_setup_data(TARGET DESCRIPTION OUTPUT): a target that compiles one description.
function(vorn_setup_data target description output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${Python3_EXECUTABLE} ${VORN_SETUP_DATA_TOOL} ${description} ${output}
    DEPENDS ${VORN_SETUP_DATA_TOOL} ${description}
    COMMENT "Compiling the setup data of ${description}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

vorn_setup_data(vorn_setup_data ${CMAKE_SOURCE_DIR}/resources/setup/board.toml ${VORN_SETUP_DATA_BLOB})
