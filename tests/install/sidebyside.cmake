# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the install_side_by_side test; see CMakeLists.txt.
# Installs both flavours' build trees into one prefix, checks that the second
# overwrote nothing of the first, builds the application template against
# each from that prefix and runs its self-test in a real page, and checks
# that a project asking for both fails at configure time with the package's
# own message.
include(${CMAKE_CURRENT_LIST_DIR}/consumerbuild.cmake)
require(FIRST_BUILD_DIR FIRST_PACKAGE SECOND_BUILD_DIR SECOND_PACKAGE WORK_DIR
    TEMPLATE_SOURCE_DIR BOTH_SOURCE_DIR CONSUMER_GENERATOR SHARED_DIR)
foreach(dir ${FIRST_BUILD_DIR} ${SECOND_BUILD_DIR})
    if(NOT EXISTS ${dir}/cmake_install.cmake)
        message(FATAL_ERROR "${dir} is not a configured build tree: build the other flavour first")
    endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# hashes <out>: "relative-path=sha256" for every file in the prefix; the
# paths alone in <out>_files.
function(hashes out)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
    set(list)
    foreach(file IN LISTS files)
        file(SHA256 ${prefix}/${file} hash)
        list(APPEND list "${file}=${hash}")
    endforeach()
    set(${out} "${list}" PARENT_SCOPE)
    set(${out}_files "${files}" PARENT_SCOPE)
endfunction()

run("install ${FIRST_PACKAGE}" ${CMAKE_COMMAND} --install ${FIRST_BUILD_DIR} --prefix ${prefix} ${config_args})
hashes(first)
run("install ${SECOND_PACKAGE}" ${CMAKE_COMMAND} --install ${SECOND_BUILD_DIR} --prefix ${prefix} ${config_args})
hashes(both)

# Only the page files, the same for every Qt, are meant to be shared: the
# second flavour may write them again, unchanged, and nothing else of the first.
file(STRINGS ${SECOND_BUILD_DIR}/install_manifest.txt second_files)
set(clashes "")
foreach(path IN LISTS second_files)
    file(RELATIVE_PATH file ${prefix} ${path})
    file(SHA256 ${path} hash)
    if("${file}=${hash}" IN_LIST first)
        string(FIND "${file}" "${SHARED_DIR}/" at)
        if(NOT at EQUAL 0)
            string(APPEND clashes "\n  ${file} (installed by both)")
        endif()
    elseif(file IN_LIST first_files)
        string(APPEND clashes "\n  ${file} (overwritten)")
    endif()
endforeach()
if(clashes)
    message(FATAL_ERROR "${SECOND_PACKAGE} does not install beside ${FIRST_PACKAGE}:${clashes}")
endif()
list(LENGTH first first_count)
list(LENGTH both both_count)
if(NOT both_count GREATER first_count)
    message(FATAL_ERROR "${SECOND_PACKAGE} installed no file of its own beside ${FIRST_PACKAGE}")
endif()
message(STATUS "${FIRST_PACKAGE} and ${SECOND_PACKAGE} side by side: ${both_count} files, none overwritten")

file(COPY ${TEMPLATE_SOURCE_DIR}/ DESTINATION ${WORK_DIR}/template)
foreach(package ${FIRST_PACKAGE} ${SECOND_PACKAGE})
    consumer(${package} ${prefix} ${WORK_DIR}/template ${WORK_DIR}/template-${package}
        kavri-template --self-test)
endforeach()

# Both orders: the message comes from whichever package is asked for second.
foreach(order "${FIRST_PACKAGE};${SECOND_PACKAGE}" "${SECOND_PACKAGE};${FIRST_PACKAGE}")
    list(GET order 0 earlier)
    list(GET order 1 later)
    set(build ${WORK_DIR}/both-${earlier}-${later})
    execute_process(COMMAND ${CMAKE_COMMAND}
            -S ${BOTH_SOURCE_DIR} -B ${build} ${consumer_args}
            -DCMAKE_PREFIX_PATH=${prefix} "-DPACKAGES=${order}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "a project asking for ${earlier} and then ${later} configured:\n${output}")
    endif()
    set(expected "${later} \\(Kavri for Qt[56]\\) cannot be used in a project that already uses ${earlier}")
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    if(NOT flat MATCHES "${expected}")
        message(FATAL_ERROR "asking for ${earlier} and then ${later} failed, but not with the package's message:\n${output}")
    endif()
    message(STATUS "${earlier} then ${later}: refused at configure time")
endforeach()
