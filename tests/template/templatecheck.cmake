# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the template_app test; see CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/../install/consumerbuild.cmake)
require(KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR TEMPLATE_SOURCE_DIR CONSUMER_GENERATOR)

set(stage ${WORK_DIR}/stage)
set(source ${WORK_DIR}/template)
# Fresh each run, and a copy: the template must build with nothing of the tree around it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${TEMPLATE_SOURCE_DIR}/ DESTINATION ${source})

run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})
# The page checks the deferred answer, the push and the window module, and
# the application exits 0 only when all came.
consumer(${KAVRI_PACKAGE} ${stage} ${source} ${WORK_DIR}/build kavri-template --self-test)

# Its build wrote the declarations of its commands and checked its page
# against them; calls that do not match them must not compile.
find_program(tsc tsc NO_CACHE)
if(tsc)
    execute_process(COMMAND ${CMAKE_COMMAND} -DTSC=${tsc}
                            "-DDECLARATIONS=${stage}/share/kavri/kavri.d.ts;${WORK_DIR}/build/commands.d.ts"
                            -DMISMATCHES=${CMAKE_CURRENT_LIST_DIR}/pagemismatches.ts
                            -P ${CMAKE_CURRENT_LIST_DIR}/../commands/tscrejects.cmake
                    RESULT_VARIABLE rejected)
    if(NOT rejected EQUAL 0)
        message(FATAL_ERROR "the template's generated declarations let mismatching calls through")
    endif()
else()
    message(STATUS "template page types not checked: no tsc")
endif()
