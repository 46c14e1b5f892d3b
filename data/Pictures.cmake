# The program's icons and pictures, drawn at build time by make-pictures.sh. Both builds need them: the Windows
# programs embed them as resources. Include this file and call tessary_pictures(VAR) to get the list of files; a
# target that embeds them should depend on the target `tessary_pictures`.
include_guard(GLOBAL)

function(tessary_pictures outvar)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pictures/make-pictures.sh)
    set(dir ${CMAKE_BINARY_DIR}/data/pictures)
    set(files ${dir}/Tessary.ico ${dir}/installer.ico ${dir}/side.bmp ${dir}/about.bmp)
    if(NOT TARGET tessary_pictures)
        find_program(TESSARY_CONVERT convert HINTS /usr/bin REQUIRED)
        find_program(TESSARY_BASH bash REQUIRED)
        add_custom_command(
            OUTPUT ${files}
            COMMAND ${CMAKE_COMMAND} -E env CONVERT=${TESSARY_CONVERT} ${TESSARY_BASH} ${script} ${dir}
            DEPENDS ${script}
            COMMENT "Drawing the program's icons and pictures"
            VERBATIM)
        add_custom_target(tessary_pictures ALL DEPENDS ${files})
    endif()
    set(${outvar} ${files} PARENT_SCOPE)
endfunction()
