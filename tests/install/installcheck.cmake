# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the install_consumer test; see CMakeLists.txt.
foreach(var KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR CONSUMER_SOURCE_DIR CONSUMER_GENERATOR)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(stage ${WORK_DIR}/stage)
set(consumer_build ${WORK_DIR}/consumer)
# Fresh each run: nothing from an earlier run or another test may help.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
    message(STATUS "${step}: ok")
endfunction()

set(config_args)
if(KAVRI_CONFIG)
    set(config_args --config ${KAVRI_CONFIG})
endif()

run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})

set(compiler_args)
if(CONSUMER_CXX_COMPILER)
    set(compiler_args -DCMAKE_CXX_COMPILER=${CONSUMER_CXX_COMPILER})
endif()
set(build_type_args)
if(KAVRI_CONFIG)
    set(build_type_args -DCMAKE_BUILD_TYPE=${KAVRI_CONFIG})
endif()
if(CONSUMER_FLAGS)
    list(APPEND compiler_args "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}")
endif()
run("configure consumer" ${CMAKE_COMMAND}
    -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build} -G ${CONSUMER_GENERATOR}
    -DCMAKE_PREFIX_PATH=${stage}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DKAVRI_PACKAGE=${KAVRI_PACKAGE}
    ${compiler_args} ${build_type_args})

# The package must come from the stage, not from the build tree or the system.
file(STRINGS ${consumer_build}/CMakeCache.txt kavri_dir REGEX "^${KAVRI_PACKAGE}_DIR:")
string(REGEX REPLACE "^${KAVRI_PACKAGE}_DIR:[A-Z]+=" "" kavri_dir "${kavri_dir}")
file(REAL_PATH "${stage}" real_stage)
file(REAL_PATH "${kavri_dir}" real_kavri_dir)
string(FIND "${real_kavri_dir}" "${real_stage}/" at)
if(NOT at EQUAL 0)
    message(FATAL_ERROR "${KAVRI_PACKAGE} was found in ${kavri_dir}, outside the stage ${stage}")
endif()

run("build consumer" ${CMAKE_COMMAND} --build ${consumer_build} ${config_args})

find_program(consumer_app NAMES kavri_consumer PATHS ${consumer_build} ${consumer_build}/${KAVRI_CONFIG}
    NO_DEFAULT_PATH)
if(NOT consumer_app)
    message(FATAL_ERROR "the consumer was not built")
endif()
if(WIN32)
    set(ENV{PATH} "${stage}/bin;$ENV{PATH}")
endif()
run("run consumer" ${consumer_app})
