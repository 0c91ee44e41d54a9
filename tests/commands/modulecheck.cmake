# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script: lays out the built npm package as node_modules/kavri in
# WORK_DIR, as a web project has it, and checks MISMATCHES there against
# DECLARATIONS with tscrejects.cmake under Node's module resolution.
foreach(var TSC PACKAGE_DIR WORK_DIR DECLARATIONS MISMATCHES)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/node_modules/kavri)
foreach(file kavri.mjs titlebar.mjs kavri.d.mts package.json)
    file(COPY ${PACKAGE_DIR}/${file} DESTINATION ${WORK_DIR}/node_modules/kavri)
endforeach()
file(COPY ${DECLARATIONS} ${MISMATCHES} DESTINATION ${WORK_DIR})
get_filename_component(declarations ${DECLARATIONS} NAME)
get_filename_component(mismatches ${MISMATCHES} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -DTSC=${TSC} -DTSC_FLAGS=--module\;nodenext\;--moduleResolution\;nodenext
                        -DDECLARATIONS=${WORK_DIR}/${declarations} -DMISMATCHES=${WORK_DIR}/${mismatches}
                        -P ${CMAKE_CURRENT_LIST_DIR}/tscrejects.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ES module's declarations do not type the calls as they should")
endif()
