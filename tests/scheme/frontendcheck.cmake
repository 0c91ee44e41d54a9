# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the frontend_function test: kavri_add_frontend()
# from the installed package embeds every file of a bundle, hashed and odd
# names included, runs the bundler's command first, and takes in a changed,
# added or removed file on the next build, but leaves the program alone
# when nothing changed. INSTALL copies the bundle beside the binary.
include(${CMAKE_CURRENT_LIST_DIR}/../install/consumerbuild.cmake)
require(KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR SOURCE_DIR CONSUMER_GENERATOR)

set(stage ${WORK_DIR}/stage)
set(source ${WORK_DIR}/source)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${source})
file(WRITE ${source}/dist/index.html "one")
file(WRITE ${source}/dist/assets/index-BaPUK61s.js "first")
file(WRITE "${source}/dist/odd & <names>/ü x.txt" "odd")
file(WRITE ${source}/generated.txt "from the bundler")

run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})
run("configure" ${CMAKE_COMMAND} -S ${source} -B ${build} ${consumer_args}
    -DCMAKE_PREFIX_PATH=${stage} -DKAVRI_PACKAGE=${KAVRI_PACKAGE})
if(NOT output MATCHES "kavri_add_frontend\\(installed\\): kavri-no-such-bundler is not installed")
    message(FATAL_ERROR "no message for the missing bundler:\n${output}")
endif()

# expect(<program> <lines...>): builds, runs the program, compares its lines.
function(expect program)
    run("build" ${CMAKE_COMMAND} --build ${build} ${config_args})
    find_program(binary NAMES ${program} PATHS ${build} ${build}/${KAVRI_CONFIG} NO_DEFAULT_PATH NO_CACHE)
    run("run ${program}" ${binary})
    string(STRIP "${output}" output)
    string(REPLACE "\n" ";" lines "${output}")
    if(NOT lines STREQUAL ARGN)
        message(FATAL_ERROR "${program} found:\n${output}\nexpected:\n${ARGN}")
    endif()
endfunction()

set(odd "odd & <names>/ü x.txt=odd")
expect(embedded "assets/index-BaPUK61s.js=first" "generated.txt=from the bundler" "index.html=one" "${odd}")
expect(installed "assets/index-BaPUK61s.js=first" "generated.txt=from the bundler" "index.html=one" "${odd}")

# A new bundle: one file changed, one renamed, one gone.
file(WRITE ${source}/dist/index.html "two")
file(REMOVE ${source}/dist/assets/index-BaPUK61s.js)
file(WRITE ${source}/dist/assets/index-Cx9Q2m1a.js "second")
file(REMOVE_RECURSE "${source}/dist/odd & <names>")
expect(embedded "assets/index-Cx9Q2m1a.js=second" "generated.txt=from the bundler" "index.html=two")
expect(installed "assets/index-Cx9Q2m1a.js=second" "generated.txt=from the bundler" "index.html=two")

# Nothing changed: the program is not linked again.
find_program(embedded NAMES embedded PATHS ${build} ${build}/${KAVRI_CONFIG} NO_DEFAULT_PATH NO_CACHE)
file(TIMESTAMP ${embedded} before "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
run("build again" ${CMAKE_COMMAND} --build ${build} ${config_args})
file(TIMESTAMP ${embedded} after "%s")
if(NOT before STREQUAL after)
    message(FATAL_ERROR "an unchanged bundle linked the program again")
endif()
