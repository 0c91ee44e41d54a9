# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# What the install checks share: steps that fail loudly, and a program
# built and run against an installed prefix.
# In: CONSUMER_GENERATOR, and optionally KAVRI_CONFIG, CONSUMER_CXX_COMPILER,
#     CONSUMER_FLAGS.
include(${CMAKE_CURRENT_LIST_DIR}/../support/checksteps.cmake)

set(config_args)
set(consumer_args -G ${CONSUMER_GENERATOR} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(KAVRI_CONFIG)
    set(config_args --config ${KAVRI_CONFIG})
    list(APPEND consumer_args -DCMAKE_BUILD_TYPE=${KAVRI_CONFIG})
endif()
if(CONSUMER_CXX_COMPILER)
    list(APPEND consumer_args -DCMAKE_CXX_COMPILER=${CONSUMER_CXX_COMPILER})
endif()
if(CONSUMER_FLAGS)
    list(APPEND consumer_args "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}")
endif()

# consumer(<package> <prefix> <source> <build> <program> [args...]):
# configures <source> against <package> from <prefix>, and nowhere else,
# builds it, and runs the <program> it built with [args...].
function(consumer package prefix source build program)
    run("configure ${package} ${program}" ${CMAKE_COMMAND}
        -S ${source} -B ${build} ${consumer_args}
        -DCMAKE_PREFIX_PATH=${prefix} -DKAVRI_PACKAGE=${package})

    file(STRINGS ${build}/CMakeCache.txt found REGEX "^${package}_DIR:")
    string(REGEX REPLACE "^${package}_DIR:[A-Z]+=" "" found "${found}")
    file(REAL_PATH "${prefix}" real_prefix)
    file(REAL_PATH "${found}" real_found)
    string(FIND "${real_found}" "${real_prefix}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "${package} was found in '${found}', outside ${prefix}")
    endif()

    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_PHYSICAL_CORES)
    if(cores GREATER 4)
        set(cores 4)
    endif()
    run("build ${package} ${program}" ${CMAKE_COMMAND} --build ${build} ${config_args} --parallel ${cores})
    find_program(app NAMES ${program} PATHS ${build} ${build}/${KAVRI_CONFIG}
        NO_DEFAULT_PATH NO_CACHE)
    if(NOT app)
        message(FATAL_ERROR "${program} was not built against ${package}")
    endif()
    if(WIN32)
        set(ENV{PATH} "${prefix}/bin;$ENV{PATH}")
    endif()
    # A page that never answers must not hang the test; the template gives up
    # by itself after 60 s.
    execute_process(COMMAND ${app} ${ARGN} RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} ${ARGN} against ${package} failed (${result}):\n${output}")
    endif()
    message(STATUS "run ${package} ${program} ${ARGN}: ok")
endfunction()
