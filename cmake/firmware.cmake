# The firmware build: every layer compiled freestanding for the UEFI boot-service environment, from
# the same sources as the host build. The images are linked in images.cmake.
#
# -mno-red-zone: firmware interrupts run on the interrupted stack and overwrite the area below the
# stack pointer. The runtime supplies what the compiler and header-only libstdc++ expect of a C and
# C++ library (platform/runtime), so nothing of the operating system's libraries is linked.
set(VORN_FIRMWARE_FLAGS
  -fpie -mno-red-zone -fno-exceptions -fno-rtti -fno-stack-protector -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fcf-protection=none -fno-plt
  -ffunction-sections -fdata-sections -fvisibility=hidden
  -Wall -Wextra -Werror -Wno-missing-field-initializers)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:${VORN_FIRMWARE_FLAGS}>"
  "$<$<COMPILE_LANGUAGE:C>:${VORN_FIRMWARE_FLAGS}>"
  "$<$<COMPILE_LANGUAGE:ASM>:-fpie>")

# FreeType's headers are the only outside headers the firmware sources include.
include_directories(SYSTEM /usr/include/freetype2)

# The runtime's own memory and string functions must not be recognised as themselves and turned
# into calls to themselves.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/runtime/string.firmware.cpp
  PROPERTIES COMPILE_OPTIONS "-ffreestanding;-fno-builtin;-fno-tree-loop-distribute-patterns")
