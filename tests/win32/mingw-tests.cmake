# Toolchain for the Windows test programs: mingw-w64 for TESSARY_TEST_ARCH (i686, the product's, or x86_64 where the
# machine's Wine runs only 64-bit programs; scripts/wine-env.sh tells which). The posix thread model, because
# GoogleTest needs std::mutex, which the win32 model's libstdc++ lacks; the code under test uses no threads.
if(NOT TESSARY_TEST_ARCH)
    set(TESSARY_TEST_ARCH i686)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TESSARY_TEST_ARCH})
set(TOOLCHAIN_PREFIX ${TESSARY_TEST_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
