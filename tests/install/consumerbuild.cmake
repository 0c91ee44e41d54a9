# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# What the install checks share: steps that fail loudly, and a consumer
# built and run against an installed prefix.
# In: CONSUMER_SOURCE_DIR, CONSUMER_GENERATOR, and optionally KAVRI_CONFIG,
#     CONSUMER_CXX_COMPILER, CONSUMER_FLAGS.
cmake_minimum_required(VERSION 3.21)  # file(REAL_PATH), find_program(NO_CACHE)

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

function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
    message(STATUS "${step}: ok")
endfunction()

# consumer(<package> <prefix> <build-dir>): configures, builds and runs the
# consumer against <package> from <prefix>, and nowhere else.
function(consumer package prefix build)
    run("configure ${package} consumer" ${CMAKE_COMMAND}
        -S ${CONSUMER_SOURCE_DIR} -B ${build} ${consumer_args}
        -DCMAKE_PREFIX_PATH=${prefix} -DKAVRI_PACKAGE=${package})

    file(STRINGS ${build}/CMakeCache.txt found REGEX "^${package}_DIR:")
    string(REGEX REPLACE "^${package}_DIR:[A-Z]+=" "" found "${found}")
    file(REAL_PATH "${prefix}" real_prefix)
    file(REAL_PATH "${found}" real_found)
    string(FIND "${real_found}" "${real_prefix}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "${package} was found in ${found}, outside ${prefix}")
    endif()

    run("build ${package} consumer" ${CMAKE_COMMAND} --build ${build} ${config_args})
    find_program(app NAMES kavri_consumer PATHS ${build} ${build}/${KAVRI_CONFIG}
        NO_DEFAULT_PATH NO_CACHE)
    if(NOT app)
        message(FATAL_ERROR "the ${package} consumer was not built")
    endif()
    if(WIN32)
        set(ENV{PATH} "${prefix}/bin;$ENV{PATH}")
    endif()
    run("run ${package} consumer" ${app})
endfunction()
