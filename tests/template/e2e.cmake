# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the template_e2e test: the template's own
# Playwright suite (examples/template/e2e), through kavri/playwright from the
# staged install, against the template that template_app built. npm installs
# @playwright/test at test time into WORK_DIR, kept from run to run; no
# browser is downloaded, the application is the browser. Where tsc is
# installed, the fixture's typings are checked first.
include(${CMAKE_CURRENT_LIST_DIR}/../support/checksteps.cmake)
require(WORK_DIR E2E_SOURCE_DIR PACKAGE_DIR BINARY)

# The test's SKIP_REGULAR_EXPRESSION looks for this line.
function(skip why)
    message("template_e2e skipped: ${why}")
endfunction()

find_program(node NAMES node NO_CACHE)
find_program(npm NAMES npm NO_CACHE)
if(NOT node OR NOT npm)
    skip("needs node and npm")
    return()
endif()
if(NOT EXISTS ${BINARY})
    message(FATAL_ERROR "no template at ${BINARY}: template_app builds it")
endif()

file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${E2E_SOURCE_DIR}/ DESTINATION ${WORK_DIR})
set(ENV{PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD} 1)
# Copied, not linked: a link would resolve @playwright/test from the stage.
# npm keeps a copy of the same version, however its files changed.
file(REMOVE_RECURSE ${WORK_DIR}/node_modules/kavri)
execute_process(COMMAND ${npm} install --no-audit --no-fund --no-package-lock --install-links
        --fetch-retries=1 --fetch-timeout=30000 ${PACKAGE_DIR}
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    execute_process(COMMAND ${npm} ping --fetch-retries=0 --fetch-timeout=10000
        RESULT_VARIABLE reachable OUTPUT_QUIET ERROR_QUIET)
    if(NOT reachable EQUAL 0)
        skip("the npm registry cannot be reached")
        return()
    endif()
    message(FATAL_ERROR "npm install failed (${result}):\n${output}")
endif()
message(STATUS "npm install: ok")

# The fixture's typings against the @playwright/test just installed.
find_program(tsc NAMES tsc NO_CACHE)
if(tsc)
    file(COPY ${CMAKE_CURRENT_LIST_DIR}/fixture_usage.ts DESTINATION ${WORK_DIR})
    execute_process(COMMAND ${tsc} --noEmit --strict --target es2022 --module nodenext
            --moduleResolution nodenext --skipLibCheck fixture_usage.ts
        WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "kavri/playwright's typings do not compile fixture_usage.ts:\n${output}")
    endif()
    message(STATUS "type-check fixture_usage.ts: ok")
else()
    message(STATUS "type-check fixture_usage.ts: skipped, no tsc")
endif()

set(ENV{KAVRI_TEMPLATE_BINARY} ${BINARY})
execute_process(COMMAND ${node} ${WORK_DIR}/node_modules/@playwright/test/cli.js test
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the template's end-to-end tests failed (${result})")
endif()
