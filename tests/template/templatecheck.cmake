# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the template_app test; see CMakeLists.txt.
foreach(var KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR TEMPLATE_SOURCE_DIR TEMPLATE_GENERATOR)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(stage ${WORK_DIR}/stage)
set(source ${WORK_DIR}/template)
set(build ${WORK_DIR}/build)
# Fresh each run, and a copy: the template must build with nothing of the tree around it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${TEMPLATE_SOURCE_DIR}/ DESTINATION ${source})

function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
    message(STATUS "${step}: ok")
endfunction()

set(config_args)
set(build_type_args)
if(KAVRI_CONFIG)
    set(config_args --config ${KAVRI_CONFIG})
    set(build_type_args -DCMAKE_BUILD_TYPE=${KAVRI_CONFIG})
endif()
set(compiler_args)
if(TEMPLATE_CXX_COMPILER)
    set(compiler_args -DCMAKE_CXX_COMPILER=${TEMPLATE_CXX_COMPILER})
endif()

run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})
run("configure template" ${CMAKE_COMMAND}
    -S ${source} -B ${build} -G ${TEMPLATE_GENERATOR}
    -DCMAKE_PREFIX_PATH=${stage}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DKAVRI_PACKAGE=${KAVRI_PACKAGE}
    ${compiler_args} ${build_type_args})

# The package must come from the stage, not from the build tree or the system.
file(STRINGS ${build}/CMakeCache.txt kavri_dir REGEX "^${KAVRI_PACKAGE}_DIR:")
string(REGEX REPLACE "^${KAVRI_PACKAGE}_DIR:[A-Z]+=" "" kavri_dir "${kavri_dir}")
file(REAL_PATH "${stage}" real_stage)
file(REAL_PATH "${kavri_dir}" real_kavri_dir)
string(FIND "${real_kavri_dir}" "${real_stage}/" at)
if(NOT at EQUAL 0)
    message(FATAL_ERROR "${KAVRI_PACKAGE} was found in '${kavri_dir}', outside the stage ${stage}")
endif()

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_PHYSICAL_CORES)
if(cores GREATER 4)
    set(cores 4)
endif()
run("build template" ${CMAKE_COMMAND} --build ${build} ${config_args} --parallel ${cores})

find_program(app NAMES kavri-template PATHS ${build} ${build}/${KAVRI_CONFIG} NO_DEFAULT_PATH)
if(NOT app)
    message(FATAL_ERROR "the template was not built")
endif()
# The page checks the deferred answer, the push and the window module, and
# the application exits 0 only when all came; it gives up by itself after 60 s.
execute_process(COMMAND ${app} --self-test RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the template's self-test failed (${result}):\n${output}")
endif()
message(STATUS "self-test: ok")
