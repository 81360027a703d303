# The host build: the driver's sources under sanitizers, against the in-memory firmware.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -g -fno-omit-frame-pointer)
if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
