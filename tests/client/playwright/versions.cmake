# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the playwright_versions test: for each of VERSIONS
# of @playwright/test, installed by npm into WORK_DIR/<version> (kept from
# run to run; no browser is downloaded, the application is the browser),
# drives BINARY through kavri/playwright from PACKAGE_DIR with drive.mjs.
foreach(var WORK_DIR PACKAGE_DIR BINARY VERSIONS)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# The test's SKIP_REGULAR_EXPRESSION looks for this line.
function(skip why)
    message("playwright_versions skipped: ${why}")
endfunction()

find_program(node NAMES node NO_CACHE)
find_program(npm NAMES npm NO_CACHE)
if(NOT node OR NOT npm)
    skip("needs node and npm")
    return()
endif()
find_program(openbox NAMES openbox NO_CACHE)
if(NOT openbox)
    set(ENV{KAVRI_NO_OPENBOX} 1)
endif()
set(ENV{PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD} 1)

set(failed)
foreach(version IN LISTS VERSIONS)
    set(dir ${WORK_DIR}/${version})
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/package.json "{ \"name\": \"kavri-playwright-${version}\", \"private\": true, \"type\": \"module\" }\n")
    if(NOT EXISTS ${dir}/node_modules/@playwright/test/package.json)
        execute_process(COMMAND ${npm} install --no-audit --no-fund --no-package-lock
                --fetch-retries=1 --fetch-timeout=30000 @playwright/test@${version}
            WORKING_DIRECTORY ${dir} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            execute_process(COMMAND ${npm} ping --fetch-retries=0 --fetch-timeout=10000
                RESULT_VARIABLE reachable OUTPUT_QUIET ERROR_QUIET)
            if(NOT reachable EQUAL 0)
                skip("the npm registry cannot be reached")
                return()
            endif()
            message(FATAL_ERROR "npm install @playwright/test@${version} failed (${result}):\n${output}")
        endif()
    endif()
    # The package as built, copied so that it finds this @playwright/test.
    file(REMOVE_RECURSE ${dir}/node_modules/kavri)
    file(COPY ${PACKAGE_DIR}/ DESTINATION ${dir}/node_modules/kavri)
    file(COPY ${CMAKE_CURRENT_LIST_DIR}/drive.mjs DESTINATION ${dir})
    execute_process(COMMAND ${node} drive.mjs ${BINARY}
        WORKING_DIRECTORY ${dir} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("@playwright/test ${version}:\n${output}")
    if(NOT result EQUAL 0)
        list(APPEND failed ${version})
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "kavri/playwright failed with @playwright/test ${failed}")
endif()
