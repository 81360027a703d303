# The host build: the driver's sources under sanitizers, against the in-memory firmware.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -g -fno-omit-frame-pointer)
# Warnings are errors in the checked build. At -O3 (the benchmark build) GCC 12's flow analysis
# through inlined libstdc++ code reports uses after free, uninitialised reads and overruns that
# cannot happen; there they stay warnings.
if(VORN_SANITIZE)
  add_compile_options(-Werror)
endif()
if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz build (preset "fuzz", clang): every layer is instrumented for libFuzzer's coverage and
# checked by AddressSanitizer and UBSan; only the fuzz targets link the fuzzer itself.
option(VORN_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(VORN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
