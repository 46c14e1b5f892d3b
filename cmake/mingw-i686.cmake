# The product: 32-bit Windows (it runs on 64-bit Windows too).
set(TESSARY_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
