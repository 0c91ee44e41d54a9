# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the bundled_page test: installs the page files into
# a stage, adds them to a web project with npm next to esbuild, bundles
# page.ts, type-checks it when tsc is there, and runs the bundle in a view.
cmake_minimum_required(VERSION 3.16)
foreach(var KAVRI_BUILD_DIR WORK_DIR SOURCE_DIR TEST_BINARY ESBUILD_VERSION)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# The test's SKIP_REGULAR_EXPRESSION looks for this line.
function(skip why)
    message("esbuild page test skipped: ${why}")
    return()
endfunction()

function(run step)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/app
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
    message(STATUS "${step}: ok")
endfunction()

find_program(npm NAMES npm npm.cmd)
if(NOT npm)
    skip("npm is not installed")
    return()
endif()

set(stage ${WORK_DIR}/stage)
file(REMOVE_RECURSE ${stage})
# node_modules stays from run to run: npm then has nothing to fetch.
file(MAKE_DIRECTORY ${WORK_DIR}/app)
set(config_args)
if(KAVRI_CONFIG)
    set(config_args --config ${KAVRI_CONFIG})
endif()
run("install the page files" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage}
    --component page ${config_args})
set(package ${stage}/share/kavri)

file(WRITE ${WORK_DIR}/app/package.json "{ \"name\": \"kavri-bundle-test\", \"private\": true }\n")
execute_process(COMMAND ${npm} install --no-audit --no-fund --no-package-lock
        esbuild@${ESBUILD_VERSION} ${package}
    WORKING_DIRECTORY ${WORK_DIR}/app RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    string(REGEX MATCH "npm (ERR!|error) [^\n]*" reason "${output}")
    skip("npm could not install esbuild (${reason})")
    return()
endif()

file(COPY ${SOURCE_DIR}/page.ts ${SOURCE_DIR}/page.html DESTINATION ${WORK_DIR}/app)
find_program(esbuild NAMES esbuild esbuild.cmd PATHS ${WORK_DIR}/app/node_modules/.bin NO_DEFAULT_PATH)
run("bundle page.ts" ${esbuild} page.ts --bundle --format=iife --target=es2020 --outfile=bundle.js)

# The module typings must carry a strict compile of the page.
find_program(tsc tsc)
if(tsc)
    run("type-check page.ts" ${tsc} --noEmit --strict --target es2020 --lib es2020,dom
        --module es2020 --moduleResolution node page.ts)
else()
    message(STATUS "type-check page.ts: skipped, no tsc")
endif()

set(ENV{KAVRI_BUNDLED_PAGE} ${WORK_DIR}/app/page.html)
run("run the bundle in a view" ${TEST_BINARY})
