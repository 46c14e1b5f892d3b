# A 64-bit Windows build of the same sources, for running under a Wine that has no 32-bit loader (a kernel without
# 32-bit support). What ships is the i686 build; this one only shows the Windows code working end to end.
set(TESSARY_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
