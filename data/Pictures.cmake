# The program's icons and pictures, drawn at build time by make-pictures.sh. Both builds need them: the Windows
# programs embed them as resources. Include this file and call tessary_pictures(VAR) to get the list of files; a
# target that embeds them should depend on the target `tessary_pictures`.
include_guard(GLOBAL)

function(tessary_pictures outvar)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pictures/make-pictures.sh)
    set(dir ${CMAKE_BINARY_DIR}/data/pictures)
    set(files ${dir}/Tessary.ico ${dir}/installer.ico ${dir}/side.bmp ${dir}/side.zbmp ${dir}/about.bmp)
    if(NOT TARGET tessary_pictures)
        find_program(TESSARY_CONVERT convert HINTS /usr/bin REQUIRED)
        find_program(TESSARY_PIGZ pigz HINTS /usr/bin REQUIRED)
        find_program(TESSARY_ZOPFLIPNG zopflipng HINTS /usr/bin REQUIRED)
        find_program(TESSARY_BASH bash REQUIRED)
        add_custom_command(
            OUTPUT ${files}
            COMMAND ${CMAKE_COMMAND} -E env CONVERT=${TESSARY_CONVERT} PIGZ_COMMAND=${TESSARY_PIGZ} ZOPFLIPNG=${TESSARY_ZOPFLIPNG}
                ${TESSARY_BASH} ${script} ${dir}
            DEPENDS ${script}
            COMMENT "Drawing the program's icons and pictures"
            VERBATIM)
        add_custom_target(tessary_pictures ALL DEPENDS ${files})
    endif()
    set(${outvar} ${files} PARENT_SCOPE)
endfunction()

# Makes the resource script rcfile of a Windows program embed the pictures: the target waits for them, the script
# finds them on its include path (TESSARY_HAVE_PICTURES is defined) and is compiled again when one changes.
function(tessary_embed_pictures target rcfile)
    tessary_pictures(files)
    add_dependencies(${target} tessary_pictures)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/data/pictures)
    target_compile_definitions(${target} PRIVATE TESSARY_HAVE_PICTURES)
    set_property(SOURCE ${rcfile} APPEND PROPERTY OBJECT_DEPENDS ${files})
endfunction()
