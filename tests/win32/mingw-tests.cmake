# Toolchain for the Windows test programs: mingw-w64 for TESSARY_TEST_ARCH (i686, the product's, or x86_64 where the
# machine's Wine runs only 64-bit programs; scripts/wine-env.sh tells which). The posix thread model, because
# GoogleTest needs std::mutex, which the win32 model's libstdc++ lacks; the code under test uses no threads.
if(NOT TESSARY_TEST_ARCH)
    set(TESSARY_TEST_ARCH i686)
endif()
set(TESSARY_MINGW_ARCH ${TESSARY_TEST_ARCH})
set(TESSARY_MINGW_THREADS -posix)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/mingw.cmake)
