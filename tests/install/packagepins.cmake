# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the package_version_pins test; see CMakeLists.txt.
# The installed package must keep apart what its ABI keeps apart: the shared
# object is named after the ABI version, the version file accepts exactly the
# requests of that ABI, and the package takes only the nlohmann JSON that the
# library was built with (its json symbols are named after that version).
include(${CMAKE_CURRENT_LIST_DIR}/consumerbuild.cmake)
require(KAVRI_BUILD_DIR KAVRI_PACKAGE KAVRI_VERSION KAVRI_SOVERSION NLOHMANN_VERSION
    NLOHMANN_DIR WORK_DIR FINDONLY_SOURCE_DIR CONSUMER_GENERATOR)

set(stage ${WORK_DIR}/stage)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})

set(failures "")

# The shared object's name carries the ABI version.
if(OBJDUMP AND EXISTS "${OBJDUMP}")
    file(GLOB libraries ${stage}/lib*/lib${KAVRI_PACKAGE}.so.${KAVRI_VERSION})
    if(NOT libraries)
        string(APPEND failures "\n  no lib${KAVRI_PACKAGE}.so.${KAVRI_VERSION} in ${stage}")
    else()
        list(GET libraries 0 library)
        execute_process(COMMAND ${OBJDUMP} -p ${library} OUTPUT_VARIABLE headers)
        string(REGEX MATCH "SONAME +[^\n]+" soname "${headers}")
        string(REGEX REPLACE "SONAME +" "" soname "${soname}")
        if(NOT soname STREQUAL "lib${KAVRI_PACKAGE}.so.${KAVRI_SOVERSION}")
            string(APPEND failures "\n  SONAME is '${soname}', not lib${KAVRI_PACKAGE}.so.${KAVRI_SOVERSION}")
        endif()
    endif()
else()
    message(STATUS "SKIPPED: the SONAME check needs objdump")
endif()

# check(<what> <accepted: TRUE|FALSE> <cmake args...>)
function(check what accepted)
    string(MAKE_C_IDENTIFIER "${what}" id)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${FINDONLY_SOURCE_DIR} -B ${WORK_DIR}/${id}
            ${consumer_args} -DCMAKE_PREFIX_PATH=${stage} -DKAVRI_PACKAGE=${KAVRI_PACKAGE} ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        set(got TRUE)
    else()
        set(got FALSE)
    endif()
    if(NOT got STREQUAL accepted)
        if(accepted)
            string(APPEND failures "\n  ${what}: refused\n${output}")
        else()
            string(APPEND failures "\n  ${what}: accepted")
        endif()
    else()
        message(STATUS "${what}: ${got}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Requests against the ABI: 0.x releases may break it with each minor, later
# ones with each major.
string(REPLACE "." ";" parts "${KAVRI_VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
math(EXPR next_major "${major} + 1")
math(EXPR next_minor "${minor} + 1")
check("any version" TRUE)
check("${KAVRI_SOVERSION}, the ABI version" TRUE -DKAVRI_REQUEST=${KAVRI_SOVERSION})
check("${KAVRI_VERSION}, this version" TRUE -DKAVRI_REQUEST=${KAVRI_VERSION})
check("${major}.${next_minor}, a newer minor" FALSE -DKAVRI_REQUEST=${major}.${next_minor})
check("${next_major}.0, a newer major" FALSE -DKAVRI_REQUEST=${next_major}.0)
if(major EQUAL 0 AND minor GREATER 0)
    math(EXPR previous_minor "${minor} - 1")
    check("0.${previous_minor}, an older 0.x minor" FALSE -DKAVRI_REQUEST=0.${previous_minor})
endif()

# A newer nlohmann JSON that would be source compatible but names its symbols
# differently: the only one the consumer's search can see.
string(REPLACE "." ";" parts "${NLOHMANN_VERSION}")
list(GET parts 0 1 nl_major_minor)
list(JOIN nl_major_minor "." nl_major_minor)
list(GET parts 2 nl_patch)
math(EXPR nl_patch "${nl_patch} + 1")
set(other_nlohmann ${nl_major_minor}.${nl_patch})
set(fake ${WORK_DIR}/other-nlohmann/share/cmake/nlohmann_json)
file(WRITE ${fake}/nlohmann_jsonConfig.cmake
    "add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n")
file(WRITE ${fake}/nlohmann_jsonConfigVersion.cmake "
set(PACKAGE_VERSION ${other_nlohmann})
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
    if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
        set(PACKAGE_VERSION_EXACT TRUE)
    endif()
endif()
")
check("with nlohmann JSON ${other_nlohmann} instead of ${NLOHMANN_VERSION}" FALSE
    "-DCMAKE_PREFIX_PATH=${WORK_DIR}/other-nlohmann;${stage}" "-DCMAKE_IGNORE_PATH=${NLOHMANN_DIR}")

if(failures)
    message(FATAL_ERROR "the installed ${KAVRI_PACKAGE} package does not keep its ABI apart:${failures}")
endif()
