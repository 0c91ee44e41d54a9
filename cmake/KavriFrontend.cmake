# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# kavri_add_frontend(<target> DIST <dir>
#                    [PREFIX <resource prefix>]
#                    [BUILD_COMMAND <command> [<arg>...]] [WORKING_DIRECTORY <dir>]
#                    [INSTALL [DIRECTORY <name>] [DESTINATION <dir>]])
#
# Puts a bundler's output folder DIST (Vite's dist/, every file in it, hashed
# names included) into the application <target>, for Kavri::AppScheme to
# serve as kavri://app/:
# - by default as resources under PREFIX (/app, the scheme's default root).
#   The resource file is written when the target is built, from what DIST
#   holds then, and compiled again whenever a file was added, removed or
#   changed. <target> must be an executable or a shared library.
# - with INSTALL as files beside the binary: copied to
#   $<TARGET_FILE_DIR:target>/<DIRECTORY> (default "frontend") on every build
#   and installed to DESTINATION (default bin/<DIRECTORY>). The application
#   serves them with AppScheme::setRoot(applicationDirPath() + "/frontend").
#
# BUILD_COMMAND runs first, in WORKING_DIRECTORY (default: DIST's parent),
# on every build: `npm run build`, say. When its program is not installed the
# step is left out with a message, and DIST is taken as it is.
#
# The Qt of the Kavri package (or of the Kavri build) provides rcc.

set(_KAVRI_FRONTEND_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KavriFrontendResources.cmake")

function(kavri_add_frontend target)
    cmake_parse_arguments(ARG "INSTALL" "DIST;PREFIX;WORKING_DIRECTORY;DIRECTORY;DESTINATION" "BUILD_COMMAND" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kavri_add_frontend(${target}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT TARGET ${target})
        message(FATAL_ERROR "kavri_add_frontend(${target}): no such target")
    endif()
    if(NOT ARG_DIST)
        message(FATAL_ERROR "kavri_add_frontend(${target}): DIST <folder> is required")
    endif()
    get_filename_component(dist "${ARG_DIST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT ARG_PREFIX)
        set(ARG_PREFIX /app)
    endif()
    if(NOT ARG_DIRECTORY)
        set(ARG_DIRECTORY frontend)
    endif()
    if(NOT ARG_DESTINATION)
        if(CMAKE_INSTALL_BINDIR)
            set(ARG_DESTINATION ${CMAKE_INSTALL_BINDIR}/${ARG_DIRECTORY})
        else()
            set(ARG_DESTINATION bin/${ARG_DIRECTORY})
        endif()
    endif()
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}_frontend)

    set(bundler "")
    if(ARG_BUILD_COMMAND)
        list(GET ARG_BUILD_COMMAND 0 program)
        if(NOT IS_ABSOLUTE "${program}")
            find_program(_kavri_frontend_${program} NAMES ${program} ${program}.cmd)
            set(found "${_kavri_frontend_${program}}")
        elseif(EXISTS "${program}")
            set(found "${program}")
        else()
            set(found "")
        endif()
        if(found)
            list(REMOVE_AT ARG_BUILD_COMMAND 0)
            if(NOT ARG_WORKING_DIRECTORY)
                get_filename_component(ARG_WORKING_DIRECTORY "${dist}" DIRECTORY)
            endif()
            get_filename_component(directory "${ARG_WORKING_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
            set(bundler ${target}_frontend_bundle)
            add_custom_target(${bundler}
                COMMAND "${found}" ${ARG_BUILD_COMMAND}
                WORKING_DIRECTORY "${directory}"
                COMMENT "Building the front end of ${target}"
                USES_TERMINAL VERBATIM)
        else()
            message(STATUS "kavri_add_frontend(${target}): ${program} is not installed: "
                "${dist} is taken as it is, without running the build command")
        endif()
    endif()

    if(ARG_INSTALL)
        set(copy ${target}_frontend)
        add_custom_target(${copy} ALL
            COMMAND ${CMAKE_COMMAND} -DDIST=${dist} -DCOPY_TO=$<TARGET_FILE_DIR:${target}>/${ARG_DIRECTORY}
                -P ${_KAVRI_FRONTEND_SCRIPT}
            COMMENT "Copying the front end of ${target}"
            VERBATIM)
        install(DIRECTORY ${dist}/ DESTINATION ${ARG_DESTINATION})
        # kavri_add_package refuses it: a package has no folder beside the executable.
        set_property(TARGET ${target} PROPERTY KAVRI_FRONTEND_DIRECTORY "${ARG_DIRECTORY}")
    else()
        if(TARGET Qt6::rcc)
            set(rcc Qt6::rcc)
        elseif(TARGET Qt5::rcc)
            set(rcc Qt5::rcc)
        endif()
        if(_KAVRI_FRONTEND_RCC AND TARGET ${_KAVRI_FRONTEND_RCC})
            set(rcc ${_KAVRI_FRONTEND_RCC})
        endif()
        if(NOT rcc)
            message(FATAL_ERROR "kavri_add_frontend(${target}): no rcc: find Qt (or Kavri) first")
        endif()
        set(source ${work}/qrc_${target}_frontend.cpp)
        string(MAKE_C_IDENTIFIER "${target}_frontend" name)
        set(copy ${target}_frontend)
        add_custom_target(${copy}
            COMMAND ${CMAKE_COMMAND} -DDIST=${dist} -DPREFIX=${ARG_PREFIX} -DQRC=${work}/frontend.qrc
                -DOUTPUT=${source} -DRCC=$<TARGET_FILE:${rcc}> -DNAME=${name}
                -P ${_KAVRI_FRONTEND_SCRIPT}
            BYPRODUCTS ${source} ${source}.contents ${work}/frontend.qrc
            COMMENT "Embedding the front end of ${target}"
            VERBATIM)
        set_source_files_properties(${source} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
        target_sources(${target} PRIVATE ${source})
        add_dependencies(${target} ${copy})
    endif()
    if(bundler)
        add_dependencies(${copy} ${bundler})
    endif()
endfunction()
