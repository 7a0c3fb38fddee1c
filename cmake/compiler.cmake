set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Every processor must give the same bits, so a product and a sum are never fused. Nobody reads errno or the
# floating-point flags, and saying so lets clamps and conversions vectorise.
add_compile_options(-ffp-contract=off -fno-trapping-math -fno-math-errno)

# Wide vectors pass only between functions that are inlined into one another (imaging/isa.h), so the notes on
# their calling convention do not apply.
add_compile_options(-Wall -Wextra -Wno-psabi $<$<BOOL:${TKIT_WERROR}>:-Werror>)

if(TKIT_SANITIZE)
  add_compile_options(-fsanitize=${TKIT_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${TKIT_SANITIZE})
endif()
