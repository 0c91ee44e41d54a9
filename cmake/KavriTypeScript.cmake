# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# kavri_generate_types(<target> [OUTPUT <file.d.ts>] [MODULE_OUTPUT <file.d.mts>])
#
# After every build of the application <target>, runs it once with
# --kavri-write-types=<file.d.ts> (for the global kavri of kavri.js) and
# --kavri-write-module-types=<file.d.mts> (for `import ... from "kavri"`),
# so that the TypeScript declarations of its command modules are written
# from the very code that was built and cannot drift from it; one of the
# two is needed. The application calls CommandModule::writeTypesIfRequested()
# once its command modules exist, and returns what it returns when that is
# not -1. Relative paths are taken in the current binary directory; a file
# is rewritten only when the declarations change. The application runs
# on Qt's offscreen platform, so the build needs no display; a cross build
# runs it through the target's CROSSCOMPILING_EMULATOR, and without one
# cannot write the declarations.
function(kavri_generate_types target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT;MODULE_OUTPUT" "")
    if(NOT ARG_OUTPUT AND NOT ARG_MODULE_OUTPUT)
        message(FATAL_ERROR "kavri_generate_types(${target}): OUTPUT <file.d.ts> or MODULE_OUTPUT <file.d.mts> is required")
    endif()
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kavri_generate_types(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    set(options)
    set(outputs)
    foreach(kind OUTPUT MODULE_OUTPUT)
        if(ARG_${kind})
            get_filename_component(output "${ARG_${kind}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
            if(kind STREQUAL "OUTPUT")
                list(APPEND options "--kavri-write-types=${output}")
            else()
                list(APPEND options "--kavri-write-module-types=${output}")
            endif()
            list(APPEND outputs ${output})
        endif()
    endforeach()
    list(JOIN outputs " and " outputs)
    set(run $<TARGET_FILE:${target}>)
    if(CMAKE_CROSSCOMPILING)
        get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
        if(NOT emulator)
            message(FATAL_ERROR "kavri_generate_types(${target}): a cross build needs CMAKE_CROSSCOMPILING_EMULATOR "
                                "to run ${target} and write its commands' declarations")
        endif()
        set(run ${emulator} ${run})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${run} ${options}
        COMMENT "Declaring the commands of ${target} in ${outputs}"
        VERBATIM)
endfunction()
