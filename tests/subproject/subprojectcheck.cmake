# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the subproject_host test; see CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/../support/checksteps.cmake)
require(KAVRI_SOURCE_DIR KAVRI_QT_MAJOR WORK_DIR HOST_SOURCE_DIR HOST_GENERATOR)
string(REGEX REPLACE "^Qt" "" qt_major "${KAVRI_QT_MAJOR}")

file(REMOVE_RECURSE ${WORK_DIR})

set(compiler_args)
if(HOST_CXX_COMPILER)
    set(compiler_args -DCMAKE_CXX_COMPILER=${HOST_CXX_COMPILER})
endif()
# No build type: Kavri must not choose one for the host.
run("configure host" ${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR} -G ${HOST_GENERATOR}
    -DKAVRI_SOURCE_DIR=${KAVRI_SOURCE_DIR} -DKAVRI_QT_MAJOR=${qt_major} ${compiler_args})

file(STRINGS ${WORK_DIR}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES "^CMAKE_BUILD_TYPE:[A-Z]+=$")
    message(FATAL_ERROR "the host's build type was changed: ${build_type}")
endif()

run("list the host's tests" ${CMAKE_CTEST_COMMAND} -N --test-dir ${WORK_DIR})
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${output}")
if(NOT tests MATCHES "^Test +#1: host_own_test$")
    message(FATAL_ERROR "the host has tests that are not its own: ${tests}")
endif()

run("build host" ${CMAKE_COMMAND} --build ${WORK_DIR} --parallel 4)
run("run host" ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} --output-on-failure)
