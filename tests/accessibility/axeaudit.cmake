# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the axe_audit test: installs axe-core from npm into
# WORK_DIR (kept from run to run) and runs it in the template's and the
# showcase's pages through AUDIT (kavri_axeaudit).
if(NOT WORK_DIR OR NOT AUDIT OR NOT PAGES)
    message(FATAL_ERROR "axeaudit.cmake needs WORK_DIR, AUDIT and PAGES")
endif()

# The test's SKIP_REGULAR_EXPRESSION looks for this line.
function(skip why)
    message("axe_audit skipped: ${why}")
endfunction()

find_program(npm NAMES npm NO_CACHE)
if(NOT npm)
    skip("needs npm")
    return()
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
set(axe ${WORK_DIR}/node_modules/axe-core/axe.min.js)
if(NOT EXISTS ${axe})
    execute_process(COMMAND ${npm} install --no-audit --no-fund --no-package-lock --no-save
            --fetch-retries=1 --fetch-timeout=30000 --prefix ${WORK_DIR} axe-core@4
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT EXISTS ${axe})
        skip("axe-core could not be installed from npm")
        return()
    endif()
endif()
string(REPLACE "," ";" pages "${PAGES}")
execute_process(COMMAND ${AUDIT} ${axe} ${pages} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "axe-core found serious or critical violations (see above)")
endif()
