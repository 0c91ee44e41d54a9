# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the vite_app test: installs this build into a stage,
# copies examples/vite out of the tree, fetches Vite and TypeScript with npm
# beside the staged "kavri" module, builds the example against the stage
# (which runs `npm run build` and embeds dist/) and runs its self-test: the
# router's /settings, reloaded on that deep path, and a bridge request. Then
# the same self-test against Vite's dev server, with --dev-url.
include(${CMAKE_CURRENT_LIST_DIR}/../install/consumerbuild.cmake)
require(KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR EXAMPLE_SOURCE_DIR DEV_CHECK CONSUMER_GENERATOR)

# The test's SKIP_REGULAR_EXPRESSION looks for this line.
function(skip why)
    message("vite example test skipped: ${why}")
endfunction()

find_program(npm NAMES npm npm.cmd NO_CACHE)
if(NOT npm)
    skip("npm is not installed")
    return()
endif()

set(stage ${WORK_DIR}/stage)
set(source ${WORK_DIR}/vite)
# node_modules stays from run to run: npm then has nothing to fetch.
file(REMOVE_RECURSE ${stage} ${WORK_DIR}/build ${source}/dist ${source}/src)
file(MAKE_DIRECTORY ${source})
file(COPY ${EXAMPLE_SOURCE_DIR}/ DESTINATION ${source}
    PATTERN node_modules EXCLUDE PATTERN dist EXCLUDE)

run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})
execute_process(COMMAND ${npm} install --no-audit --no-fund --no-save --no-package-lock ${stage}/share/kavri
    WORKING_DIRECTORY ${source} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    string(REGEX MATCH "npm (ERR!|error) [^\n]*" reason "${output}")
    skip("npm could not install Vite (${reason})")
    return()
endif()
message(STATUS "npm install: ok")

consumer(${KAVRI_PACKAGE} ${stage} ${source} ${WORK_DIR}/build kavri-vite --self-test)

find_program(node NAMES node nodejs NO_CACHE)
if(NOT node)
    message(FATAL_ERROR "npm is installed, node is not")
endif()
file(COPY ${DEV_CHECK} DESTINATION ${source})
find_program(app NAMES kavri-vite PATHS ${WORK_DIR}/build ${WORK_DIR}/build/${KAVRI_CONFIG} NO_DEFAULT_PATH NO_CACHE)
execute_process(COMMAND ${node} devcheck.mjs ${app} --self-test WORKING_DIRECTORY ${source}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "kavri-vite --self-test on the dev server failed (${result}):\n${output}")
endif()
message(STATUS "run kavri-vite --self-test on the dev server: ok")
