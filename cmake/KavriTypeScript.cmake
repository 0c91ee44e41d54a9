# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# kavri_generate_types(<target> [OUTPUT <file.d.ts>] [MODULE_OUTPUT <file.d.mts>])
#
# Writes the TypeScript declarations of the application <target>'s command
# modules, for the global kavri of kavri.js (OUTPUT, --kavri-write-types) and
# for `import ... from "kavri"` (MODULE_OUTPUT, --kavri-write-module-types);
# one of the two is needed. They are written from the very code that was
# built and cannot drift from it, by running it: the application calls
# CommandModule::writeTypesIfRequested() once its command modules exist
# (Kavri::Application::run() does), and returns what it returns when that is
# not -1.
#
# What runs is not <target> itself but <target>_types_writer, an executable
# built from the same sources, libraries and settings without the front end
# of kavri_add_frontend(): the page's build needs the declarations, so they
# cannot come from a binary that embeds that build. The target
# <target>_types writes them on every build, before <target> and before the
# front end's BUILD_COMMAND, so that `tsc && vite build` sees commands added
# in the same edit. Relative paths are taken in the current binary directory;
# a file is rewritten only when the declarations change. The writer runs on
# Qt's offscreen platform, so the build needs no display; a cross build runs
# it through CROSSCOMPILING_EMULATOR, and without one cannot write the
# declarations. Sources added to <target> after the call are seen with
# CMake 3.19 and later (the writer is made at the end of the directory).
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
    set(writer ${target}_types_writer)
    set(run $<TARGET_FILE:${writer}>)
    if(CMAKE_CROSSCOMPILING)
        get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
        if(NOT emulator)
            message(FATAL_ERROR "kavri_generate_types(${target}): a cross build needs CMAKE_CROSSCOMPILING_EMULATOR "
                                "to run ${target} and write its commands' declarations")
        endif()
        set(run ${emulator} ${run})
    endif()
    add_custom_target(${target}_types ALL
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${run} ${options}
        COMMENT "Declaring the commands of ${target} in ${outputs}"
        VERBATIM)
    add_dependencies(${target} ${target}_types)
    # The front end's build reads the declarations (either call may come first).
    if(TARGET ${target}_frontend_bundle)
        add_dependencies(${target}_frontend_bundle ${target}_types)
    endif()
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.19)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _kavri_types_writer [[${target}]] [[${writer}]])")
    else()
        _kavri_types_writer(${target} ${writer})
    endif()
endfunction()

# The executable <writer>: <target> without its front end.
function(_kavri_types_writer target writer)
    get_target_property(sources ${target} SOURCES)
    get_target_property(frontend ${target} KAVRI_FRONTEND_SOURCES)
    if(frontend)
        list(REMOVE_ITEM sources ${frontend})
    endif()
    add_executable(${writer} EXCLUDE_FROM_ALL ${sources})
    foreach(property
            LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
            LINK_OPTIONS LINK_DIRECTORIES AUTOMOC AUTOMOC_MOC_OPTIONS AUTOUIC AUTOUIC_OPTIONS
            AUTOUIC_SEARCH_PATHS AUTORCC AUTORCC_OPTIONS CXX_STANDARD CXX_STANDARD_REQUIRED CXX_EXTENSIONS
            POSITION_INDEPENDENT_CODE CROSSCOMPILING_EMULATOR)
        get_target_property(value ${target} ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_property(TARGET ${writer} PROPERTY ${property} "${value}")
        endif()
    endforeach()
    add_dependencies(${target}_types ${writer})
endfunction()
