# The firmware images: each layer library and Debian's static libraries linked by ld into an ELF
# position-independent executable at address zero, checked, and converted by objcopy into a PE32+
# image. Then the setup volume that carries the driver.
enable_language(ASM)

find_program(VORN_LD ld REQUIRED)
find_program(VORN_OBJCOPY objcopy REQUIRED)
find_program(VORN_READELF readelf REQUIRED)

# The static libraries of the drawing and decoding code, as Debian ships them (security updates
# included). Only their own objects are linked: nothing of the C or C++ library.
set(VORN_SYSTEM_STATIC_LIBRARIES)
foreach(name freetype png16 z lzma brotlidec brotlicommon)
  find_library(VORN_LIB_${name} NAMES lib${name}.a REQUIRED)
  list(APPEND VORN_SYSTEM_STATIC_LIBRARIES ${VORN_LIB_${name}})
endforeach()

# The setup driver's HII package list (an HII package list file), built into its resource section.
# Empty: the driver has no resource section (and so no strings of its own).
set(VORN_HII_PACKAGE_LIST "" CACHE FILEPATH "HII package list file for the setup driver's resource section")
set(VORN_HII_PACKAGE_LIST_DEPENDS "" CACHE STRING "Targets or files that make VORN_HII_PACKAGE_LIST")

# vorn_image(NAME SUBSYSTEM driver|application LAYERS lib... [RESOURCES] [EMBED file])
# links build/firmware/NAME.efi from the static libraries of the given layers (vorn_ prefix left
# out; in any order, they are linked as one group). RESOURCES gives it the HII resource section;
# EMBED builds a file into it (platform/runtime/embedded_file.h).
function(vorn_image name)
  cmake_parse_arguments(IMG "RESOURCES" "SUBSYSTEM;EMBED" "LAYERS;DEPENDS" ${ARGN})
  if(IMG_SUBSYSTEM STREQUAL "driver")
    set(entry VornDriverEntry)
    set(target_format efi-bsdrv-x86_64)
  else()
    set(entry VornApplicationEntry)
    set(target_format efi-app-x86_64)
  endif()

  set(archives)
  set(archive_targets)
  foreach(layer IN LISTS IMG_LAYERS)
    get_target_property(kind vorn_${layer} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND archives $<TARGET_FILE:vorn_${layer}>)
      list(APPEND archive_targets vorn_${layer})
    endif()
  endforeach()

  set(resource_section "")
  set(objects)
  if(IMG_RESOURCES AND VORN_HII_PACKAGE_LIST)
    set(resource_section [[
  .rsrc : ALIGN(0x1000) {
    KEEP(*(.rsrc.directory))
    /* The data entry: the package list's address and size. */
    LONG(__vorn_hii_packages_start - __vorn_image_base)
    LONG(__vorn_hii_packages_end - __vorn_hii_packages_start)
    LONG(0) LONG(0)
    KEEP(*(.rsrc.packages))
  }
]])
    configure_file(${CMAKE_SOURCE_DIR}/platform/runtime/hii_resource.S.in ${CMAKE_BINARY_DIR}/images/${name}_resource.S @ONLY)
    add_library(${name}_resource OBJECT ${CMAKE_BINARY_DIR}/images/${name}_resource.S)
    set_source_files_properties(${CMAKE_BINARY_DIR}/images/${name}_resource.S PROPERTIES
      OBJECT_DEPENDS "${VORN_HII_PACKAGE_LIST}")
    if(VORN_HII_PACKAGE_LIST_DEPENDS)
      add_dependencies(${name}_resource ${VORN_HII_PACKAGE_LIST_DEPENDS})
    endif()
    list(APPEND objects $<TARGET_OBJECTS:${name}_resource>)
    list(APPEND archive_targets ${name}_resource)
  endif()

  if(IMG_EMBED)
    set(VORN_EMBEDDED_FILE ${IMG_EMBED})
    set(embedded_source ${CMAKE_BINARY_DIR}/images/${name}_embedded.S)
    configure_file(${CMAKE_SOURCE_DIR}/platform/runtime/embedded_file.S.in ${embedded_source} @ONLY)
    add_library(${name}_embedded OBJECT ${embedded_source})
    set_source_files_properties(${embedded_source} PROPERTIES OBJECT_DEPENDS ${IMG_EMBED})
    list(APPEND objects $<TARGET_OBJECTS:${name}_embedded>)
    list(APPEND archive_targets ${name}_embedded)
  endif()

  set(VORN_RESOURCE_SECTION "${resource_section}")
  set(script ${CMAKE_BINARY_DIR}/images/${name}.ld)
  configure_file(${CMAKE_SOURCE_DIR}/platform/runtime/image.ld.in ${script} @ONLY)

  set(elf ${CMAKE_BINARY_DIR}/images/${name}.elf)
  set(efi ${CMAKE_BINARY_DIR}/${name}.efi)
  add_custom_command(
    OUTPUT ${efi}
    COMMAND ${VORN_LD} -T ${script} -pie -static --no-dynamic-linker --gc-sections
            -z norelro -z noseparate-code -z max-page-size=0x1000 --build-id=none --no-undefined
            -u ${entry} -e ${entry} -o ${elf}
            ${objects} --start-group ${archives} ${VORN_SYSTEM_STATIC_LIBRARIES} --end-group
    COMMAND ${CMAKE_COMMAND} -DREADELF=${VORN_READELF} -DIMAGE=${elf}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_image.cmake
    COMMAND ${VORN_OBJCOPY} -j .text -j .rodata -j .data -j .rela -j .reloc -j .rsrc
            --file-alignment 0x200 --section-alignment 0x1000
            --target ${target_format} ${elf} ${efi}
    DEPENDS ${archive_targets} ${objects} ${IMG_DEPENDS} ${script} ${CMAKE_SOURCE_DIR}/cmake/check_image.cmake
            ${VORN_SYSTEM_STATIC_LIBRARIES} ${VORN_HII_PACKAGE_LIST}
    COMMENT "Linking ${name}.efi"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${name}_image ALL DEPENDS ${efi})
  set_property(GLOBAL APPEND PROPERTY VORN_IMAGES ${efi})
endfunction()

vorn_image(setup SUBSYSTEM driver RESOURCES EMBED ${VORN_EMBEDDED_FONT}
  LAYERS driver netupdate features pages engine toolkit graphics resources platform)

# vorn_volume(NAME MANIFEST file [DEPENDS file...]) packs build/firmware/NAME.fv from a volume
# manifest (tools/make_fv.py); DEPENDS names the built files the manifest packs.
function(vorn_volume name)
  cmake_parse_arguments(FV "" "MANIFEST" "DEPENDS" ${ARGN})
  set(volume ${CMAKE_BINARY_DIR}/${name}.fv)
  set(depfile ${CMAKE_BINARY_DIR}/images/${name}.fv.d)
  add_custom_command(
    OUTPUT ${volume}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_fv.py ${FV_MANIFEST}
            -o ${volume} --set build=${CMAKE_BINARY_DIR} --set source=${CMAKE_SOURCE_DIR} --depfile ${depfile}
    DEPFILE ${depfile}
    DEPENDS ${FV_MANIFEST} ${CMAKE_SOURCE_DIR}/tools/make_fv.py ${FV_DEPENDS}
    COMMENT "Packing ${name}.fv"
    VERBATIM)
  add_custom_target(${name}_volume ALL DEPENDS ${volume})
endfunction()

# The setup volume: the driver's file and, as later parts add them, the files it reads by name.
set(VORN_SETUP_VOLUME ${CMAKE_BINARY_DIR}/setup.fv)
# The generated inputs are named as files, not only as targets: the board embeds the volume, so
# its link runs the packing command too, and only file dependencies order it there.
vorn_volume(setup MANIFEST ${CMAKE_SOURCE_DIR}/driver/setup_volume.json
  DEPENDS ${CMAKE_BINARY_DIR}/setup.efi ${VORN_SETUP_DATA_BLOB} ${VORN_LOGOS}
          ${VORN_PICTURES_DIR}/volume.json ${VORN_PICTURES_DIR}/picture_file.bin ${VORN_GUI_FONTS})
add_dependencies(setup_volume vorn_setup_data vorn_logos vorn_pictures vorn_fonts)

vorn_image(board SUBSYSTEM application LAYERS board platform EMBED ${VORN_SETUP_VOLUME})

# The tiny boot target of the board's default disk, put where a removable medium's loader sits on
# its system partition: build/firmware/esp is what scripts/run copies onto a new disk.
file(GLOB boot_target_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/board/boot_target/*.cpp)
add_library(vorn_boot_target STATIC ${boot_target_sources})
target_link_libraries(vorn_boot_target PRIVATE vorn_platform)
vorn_image(boot_target SUBSYSTEM application LAYERS boot_target platform)
set(VORN_ESP_LOADER ${CMAKE_BINARY_DIR}/esp/EFI/BOOT/BOOTX64.EFI)
add_custom_command(
  OUTPUT ${VORN_ESP_LOADER}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/boot_target.efi ${VORN_ESP_LOADER}
  DEPENDS ${CMAKE_BINARY_DIR}/boot_target.efi
  COMMENT "Putting the boot target on the system partition's folder"
  VERBATIM)
add_custom_target(esp_folder ALL DEPENDS ${VORN_ESP_LOADER})

# A driver the QEMU tests load through Driver#### options, so that the Driver Health page has
# drivers to list: build/firmware/health_probe.efi.
file(GLOB health_probe_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/health_probe/*.cpp)
add_library(vorn_health_probe STATIC ${health_probe_sources})
target_link_libraries(vorn_health_probe PRIVATE vorn_platform)
vorn_image(health_probe SUBSYSTEM driver LAYERS health_probe platform)

# The flash driver every firmware image carries, and a firmware image around it for the board's
# flash utility to try: build/firmware/usb is what scripts/run puts on the default USB drive.
file(GLOB flash_driver_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/board/flash_driver/*.cpp)
add_library(vorn_flash_driver STATIC ${flash_driver_sources})
target_link_libraries(vorn_flash_driver PRIVATE vorn_board)
vorn_image(flash_driver SUBSYSTEM driver LAYERS flash_driver board platform)
set(VORN_SAMPLE_CAPSULE "${CMAKE_BINARY_DIR}/usb/TARNE B100Q-L-VORN-4107.CAP")
add_custom_command(
  OUTPUT ${VORN_SAMPLE_CAPSULE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_cap.py --driver ${CMAKE_BINARY_DIR}/flash_driver.efi
          --version-high 41 --version-low 07 --date 12/01/2026 -o ${VORN_SAMPLE_CAPSULE}
  DEPENDS ${CMAKE_BINARY_DIR}/flash_driver.efi ${CMAKE_SOURCE_DIR}/tools/make_cap.py ${CMAKE_SOURCE_DIR}/tools/make_fv.py
  COMMENT "Making a firmware image for the USB drive"
  VERBATIM)
add_custom_target(sample_capsule ALL DEPENDS ${VORN_SAMPLE_CAPSULE})

# Test images, started by the QEMU tests in place of the board.
# The guard check renders with the font the driver's own is made from (Debian's fonts-wqy-microhei).
find_file(VORN_TEST_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH REQUIRED)
file(GLOB guardcheck_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/firmware-images/guardcheck/*.cpp)
add_library(vorn_guardcheck STATIC ${guardcheck_sources})
target_link_libraries(vorn_guardcheck PRIVATE vorn_board)
vorn_image(guardcheck SUBSYSTEM application LAYERS guardcheck board platform EMBED ${VORN_TEST_FONT})

file(GLOB toolkitcheck_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/firmware-images/toolkitcheck/*.cpp)
add_library(vorn_toolkitcheck STATIC ${toolkitcheck_sources})
target_link_libraries(vorn_toolkitcheck PRIVATE vorn_board vorn_toolkit)
vorn_image(toolkitcheck SUBSYSTEM application LAYERS toolkitcheck toolkit graphics board platform)

# A boot loader's menu for the system partition of a test disk, with the firmware-interface entry.
file(GLOB loadermenu_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/firmware-images/loadermenu/*.cpp)
add_library(vorn_loadermenu STATIC ${loadermenu_sources})
target_link_libraries(vorn_loadermenu PRIVATE vorn_platform)
vorn_image(loadermenu SUBSYSTEM application LAYERS loadermenu platform)

# The board with a setup volume whose driver file carries no setup data: the driver must fail its
# entry cleanly and leave the firmware running.
vorn_volume(setup_without_data MANIFEST ${CMAKE_SOURCE_DIR}/tests/firmware-images/without-setup-data/volume.json
            DEPENDS ${CMAKE_BINARY_DIR}/setup.efi)
vorn_image(board_without_setup_data SUBSYSTEM application LAYERS board platform
           EMBED ${CMAKE_BINARY_DIR}/setup_without_data.fv)

# The toolkit's resources on the real firmware: labels in the nine languages of setup with a font
# cut down to the image's own texts, a PNG from the picture provider, and the pointer.
set(VORN_TOOLKITDEMO_DIR ${CMAKE_SOURCE_DIR}/tests/firmware-images/toolkitdemo)
vorn_font_subset(${VORN_FONTS_DIR}/toolkitdemo.ttf TEXT_FILE ${VORN_TOOLKITDEMO_DIR}/toolkitdemo.cpp)
set(VORN_TOOLKITDEMO_PICTURE ${VORN_LOGOS_DIR}/toolkitdemo_quadrants.png)
add_custom_command(OUTPUT ${VORN_TOOLKITDEMO_PICTURE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORN_LOGOS_DIR}
  COMMAND ${VORN_RSVG_CONVERT} -w 64 -h 64 -o ${VORN_TOOLKITDEMO_PICTURE} ${VORN_TOOLKITDEMO_DIR}/quadrants.svg
  DEPENDS ${VORN_TOOLKITDEMO_DIR}/quadrants.svg
  VERBATIM)
vorn_volume(toolkitdemo_volume MANIFEST ${VORN_TOOLKITDEMO_DIR}/volume.json
            DEPENDS ${VORN_FONTS_DIR}/toolkitdemo.ttf ${VORN_TOOLKITDEMO_PICTURE} ${VORN_PICTURES_DIR}/picture_file.bin)
add_library(vorn_toolkitdemo STATIC ${VORN_TOOLKITDEMO_DIR}/toolkitdemo.cpp)
target_link_libraries(vorn_toolkitdemo PRIVATE vorn_board vorn_toolkit)
vorn_image(toolkitdemo SUBSYSTEM application LAYERS toolkitdemo toolkit graphics board platform
           EMBED ${CMAKE_BINARY_DIR}/toolkitdemo_volume.fv)

# An application that shows its own form through the form browser, for the SendForm QEMU test.
file(GLOB sendform_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/firmware-images/sendform/*.cpp)
add_library(vorn_sendform STATIC ${sendform_sources})
target_link_libraries(vorn_sendform PRIVATE vorn_board)
vorn_image(sendform SUBSYSTEM application LAYERS sendform board platform)
