# What every CMake project of ours shares (the product's build and the separate Wine test projects): the language,
# the warnings, and for Windows a program that runs with nothing beside it but Windows' own DLLs.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
endif()

add_compile_options(-Wall -Wextra)

if(WIN32)
    add_link_options(-static -static-libgcc -static-libstdc++)
    # Sized for download: the installer stub is copied whole into every installer it makes, and the heavy work of
    # both programs is zlib's, which comes prebuilt. Every function and datum in its own section lets the linker drop
    # what nothing calls.
    add_compile_options($<$<CONFIG:Release,MinSizeRel>:-Os> -ffunction-sections -fdata-sections)
    add_link_options("$<$<CONFIG:Release,MinSizeRel>:-Os;-s>" -Wl,--gc-sections)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        # The 32-bit programs may use memory above 2 GB on a 64-bit system (64-bit programs always may).
        add_link_options(-Wl,--large-address-aware)
    endif()
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
    set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

# How the installer stub's code is built (core/CMakeLists.txt), here so that the native inflater bench can build the
# stub's inflater the same way. One thread runs all of the stub, so its local statics need no locks (which would bring
# the exception machinery back through the runtime's guard). With no unwinder linked, unwind tables would be read by
# nothing. Its code is sized harder still: -Oz, and a function called once stays a call (its callers are long runs of
# steps where inlining gains nothing).
set(TESSARY_STUB_CODE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
    -fno-unwind-tables "$<$<CONFIG:Release,MinSizeRel>:-Oz;-fno-inline-functions-called-once>")
