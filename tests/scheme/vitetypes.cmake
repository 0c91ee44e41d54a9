# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the vite_types test: a new user's project, made as
# the README says (create-vite's vanilla-ts template from npm, the README's
# CMake snippets with the template's own "build": "tsc && vite build"),
# builds from a clean tree in one `cmake --build`; so does one edit that adds
# a command in C++ and its use in the page; a use that does not fit the
# command's types fails that one build. Then the dev loop, build/kavri-dev,
# with Vite's dev server: the page loads from it, a C++ change rebuilds and
# restarts the application, and a dev server that ends comes back.
include(${CMAKE_CURRENT_LIST_DIR}/../install/consumerbuild.cmake)
require(KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR PROJECT_SOURCE DEV_LOOP_CHECK CONSUMER_GENERATOR)

function(skip why)
    message("vite project test skipped: ${why}")
endfunction()

find_program(npm NAMES npm npm.cmd NO_CACHE)
find_program(node NAMES node nodejs NO_CACHE)
if(NOT npm OR NOT node)
    skip("npm is not installed")
    return()
endif()

set(stage ${WORK_DIR}/stage)
set(project ${WORK_DIR}/project)
set(build ${WORK_DIR}/build)
# The Vite project is made and installed once; each run starts from a copy.
set(made ${WORK_DIR}/made)
file(REMOVE_RECURSE ${stage} ${project} ${build})
run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})
if(NOT EXISTS ${made}/web/node_modules/vite)
    file(REMOVE_RECURSE ${made})
    file(MAKE_DIRECTORY ${made})
    execute_process(COMMAND ${npm} create --yes vite@latest web -- --template vanilla-ts
        WORKING_DIRECTORY ${made} INPUT_FILE /dev/null RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        execute_process(COMMAND ${npm} install --no-audit --no-fund
            WORKING_DIRECTORY ${made}/web RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    endif()
    if(NOT result EQUAL 0)
        string(REGEX MATCH "npm (ERR!|error) [^\n]*" reason "${output}")
        file(REMOVE_RECURSE ${made})
        skip("npm could not make the Vite project (${reason})")
        return()
    endif()
endif()
file(COPY ${made}/web DESTINATION ${project})
execute_process(COMMAND ${npm} install --no-audit --no-fund --no-save ${stage}/share/kavri
    WORKING_DIRECTORY ${project}/web RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm install of the staged kavri module failed:\n${output}")
endif()
file(READ ${project}/web/package.json package)
if(NOT package MATCHES "\"build\": \"tsc && vite build\"")
    message(FATAL_ERROR "create-vite's build script is no longer `tsc && vite build`:\n${package}")
endif()

# The README's step 1: Qt's channel before the module script; the page's code.
file(READ ${project}/web/index.html html)
string(REPLACE "<script type=\"module\"" "<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>\n    <script type=\"module\"" html "${html}")
file(WRITE ${project}/web/index.html "${html}")
file(REMOVE ${project}/web/src/counter.ts)
file(COPY ${PROJECT_SOURCE}/CMakeLists.txt ${PROJECT_SOURCE}/main.cpp DESTINATION ${project})
file(COPY ${PROJECT_SOURCE}/main.ts DESTINATION ${project}/web/src)

# A port of its own for the dev server.
string(RANDOM LENGTH 3 ALPHABET 0123456789 offset)
math(EXPR port "20000 + ${offset} * 7")
run("configure" ${CMAKE_COMMAND} -S ${project} -B ${build} ${consumer_args}
    -DCMAKE_PREFIX_PATH=${stage} -DKAVRI_PACKAGE=${KAVRI_PACKAGE} -DDEV_PORT=${port})

function(build_project what expect)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} ${config_args}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expect STREQUAL "builds" AND NOT result EQUAL 0)
        message(FATAL_ERROR "${what}: one cmake --build failed:\n${output}")
    elseif(expect STREQUAL "fails" AND result EQUAL 0)
        message(FATAL_ERROR "${what}: the build passed a use of a command against its types:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
    message(STATUS "${what}: ${expect}")
endfunction()

# Nothing generated yet: no commands.d.mts, no dist/.
build_project("clean tree" builds)

# One edit: a command with a struct argument in C++, its use in the page.
file(READ ${project}/main.cpp cpp)
string(REPLACE "    // more commands\n" [=[    notes->command("add", {"text", "pinned"}, [](const std::string &text, bool pinned) {
        return text + (pinned ? " (pinned)" : "");
    });
]=] cpp "${cpp}")
file(WRITE ${project}/main.cpp "${cpp}")
file(READ ${project}/web/src/main.ts page)
string(REPLACE "// more uses\n" [=[request("notes", "add", { text: "milk", pinned: true }).then(saved => {
    const text: string = saved;
    document.title = text;
});
]=] page "${page}")
file(WRITE ${project}/web/src/main.ts "${page}")
build_project("a command and its use, in one edit" builds)
file(GLOB bundle ${project}/web/dist/assets/*.js)
file(READ "${bundle}" bundled)
if(NOT bundled MATCHES "milk")
    message(FATAL_ERROR "the bundle built into the application is not the edited page")
endif()

# The types are those of the C++: a wrong argument fails that build.
string(REPLACE "pinned: true" "pinned: \"yes\"" wrong "${page}")
file(WRITE ${project}/web/src/main.ts "${wrong}")
build_project("a use against the command's types" fails)
if(NOT output MATCHES "main\\.ts[^\n]*error TS")
    message(FATAL_ERROR "the build failed, but not in tsc on the page:\n${output}")
endif()
file(WRITE ${project}/web/src/main.ts "${page}")
build_project("put right" builds)

# The dev loop, with Vite's dev server.
execute_process(COMMAND ${node} ${DEV_LOOP_CHECK} ${build}/kavri-dev ${project}/main.cpp
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 300)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the dev loop failed (${result}):\n${output}")
endif()
message(STATUS "dev loop: ok")
