# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind kavri_add_frontend(): with COPY_TO, copies DIST
# there, leaving no file of an older bundle behind; otherwise writes the
# resource file QRC listing every file of DIST under PREFIX and compiles it
# with RCC to OUTPUT when a name or a content changed.
cmake_minimum_required(VERSION 3.16)

if(NOT IS_DIRECTORY "${DIST}")
    message(FATAL_ERROR "kavri_add_frontend: ${DIST} does not exist: build the front end first (npm run build)")
endif()
file(GLOB_RECURSE files RELATIVE "${DIST}" LIST_DIRECTORIES false "${DIST}/*")
if(NOT files)
    message(FATAL_ERROR "kavri_add_frontend: ${DIST} is empty: build the front end first (npm run build)")
endif()
list(SORT files)

if(COPY_TO)
    file(REMOVE_RECURSE "${COPY_TO}")
    file(COPY "${DIST}/" DESTINATION "${COPY_TO}")
    return()
endif()

foreach(var PREFIX QRC OUTPUT RCC NAME)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

function(xml_escape variable text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

xml_escape(prefix "${PREFIX}")
set(text "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"${prefix}\">\n")
foreach(file IN LISTS files)
    xml_escape(alias "${file}")
    xml_escape(path "${DIST}/${file}")
    string(APPEND text "    <file alias=\"${alias}\">${path}</file>\n")
endforeach()
string(APPEND text "</qresource>\n</RCC>\n")
file(WRITE "${QRC}" "${text}")

# Compiled again only when a name or a content changed: bundlers write every
# file anew on each run, so time stamps say nothing.
set(contents "")
foreach(file IN LISTS files)
    file(SHA256 "${DIST}/${file}" hash)
    string(APPEND contents "${hash} ${file}\n")
endforeach()
set(stamp "${OUTPUT}.contents")
set(previous "")
if(EXISTS "${stamp}" AND EXISTS "${OUTPUT}")
    file(READ "${stamp}" previous)
endif()
if(NOT previous STREQUAL contents)
    execute_process(COMMAND "${RCC}" --name "${NAME}" --output "${OUTPUT}.new" "${QRC}"
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "kavri_add_frontend: rcc failed on ${QRC}:\n${errors}")
    endif()
    file(RENAME "${OUTPUT}.new" "${OUTPUT}")
    file(WRITE "${stamp}" "${contents}")
endif()
