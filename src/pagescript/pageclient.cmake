# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script: makes the page client's files in OUTPUT_DIR from its ES
# modules in SOURCE_DIR, the source. MODULES lists them in dependency order,
# the entry last; the entry's declarations are DECLARATIONS (a .d.mts).
#   kavri.js    the classic script: each module in a function of its own,
#               its imports taken from the modules before it;
#   kavri.d.ts  the declarations' exports as the global namespace kavri.
# The modules and their declarations are copied beside them as the npm
# package, with PACKAGE_JSON and the files of js/playwright/
# (PLAYWRIGHT_FILES). Anything the rules below do not know fails the build,
# and so does an entry whose exports differ from its declarations': the
# forms cannot drift apart.
cmake_minimum_required(VERSION 3.16)

foreach(var SOURCE_DIR OUTPUT_DIR MODULES DECLARATIONS PACKAGE_JSON VERSION PLAYWRIGHT_FILES)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# Lines are handled as list elements: the characters that lists treat
# specially are swapped for control characters the sources do not hold,
# and back when written.
string(ASCII 31 semicolon)
string(ASCII 30 open_bracket)
string(ASCII 29 close_bracket)
set(name_re "[A-Za-z_$][A-Za-z0-9_$]*")

function(read_lines variable file)
    file(READ ${file} text)
    foreach(c semicolon open_bracket close_bracket)
        string(FIND "${text}" "${${c}}" found)
        if(NOT found EQUAL -1)
            message(FATAL_ERROR "${file} holds a control character")
        endif()
    endforeach()
    string(REPLACE ";" "${semicolon}" text "${text}")
    string(REPLACE "[" "${open_bracket}" text "${text}")
    string(REPLACE "]" "${close_bracket}" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${variable} "${lines}" PARENT_SCOPE)
endfunction()

function(write_text file text)
    string(REPLACE "${semicolon}" ";" text "${text}")
    string(REPLACE "${open_bracket}" "[" text "${text}")
    string(REPLACE "${close_bracket}" "]" text "${text}")
    file(WRITE ${file}.new "${text}")
    # Rewritten only when changed, so that what depends on it is not rebuilt.
    file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${file}.new)
endfunction()

function(fail file number line why)
    string(REPLACE "${semicolon}" ";" line "${line}")
    string(REPLACE "${open_bracket}" "[" line "${line}")
    string(REPLACE "${close_bracket}" "]" line "${line}")
    message(FATAL_ERROR "${file}:${number}: ${why}:\n  ${line}")
endfunction()

# The licence lines the outputs carry: those of the entry.
set(licence "")
list(GET MODULES -1 entry)

list(JOIN MODULES ", " module_names)

# --- kavri.js ---------------------------------------------------------------
set(script "")
set(emitted)
set(entry_exports)
foreach(module IN LISTS MODULES)
    string(REGEX REPLACE "\\.mjs$" "" object "${module}")
    string(MAKE_C_IDENTIFIER "${object}_module" object)
    read_lines(lines ${SOURCE_DIR}/${module})
    set(body "")
    set(imports "")
    set(exports)
    set(default "")
    set(number 0)
    set(header TRUE)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(header AND line MATCHES "^// SPDX")
            if(module STREQUAL entry)
                string(APPEND licence "${line}\n")
            endif()
            continue()
        endif()
        set(header FALSE)
        if(line MATCHES "^import \\{ (${name_re}(, ${name_re})*) \\} from '\\./([a-z]+\\.mjs)'${semicolon}$")
            set(names "${CMAKE_MATCH_1}")
            set(from "${CMAKE_MATCH_3}")
            string(REGEX REPLACE "\\.mjs$" "" from_object "${from}")
            string(MAKE_C_IDENTIFIER "${from_object}_module" from_object)
            if(NOT from IN_LIST emitted)
                fail(${module} ${number} "${line}" "imports a module that MODULES does not list before it")
            endif()
            string(APPEND imports "const { ${names} } = ${from_object}${semicolon}\n")
            continue()
        elseif(line MATCHES "^import[ {]")
            fail(${module} ${number} "${line}" "only import { names } from './module.mjs' is understood")
        elseif(line MATCHES "^export (async function|function|class|const|let) (${name_re})")
            list(APPEND exports ${CMAKE_MATCH_2})
            string(REGEX REPLACE "^export " "" line "${line}")
        elseif(line MATCHES "^export default (${name_re})${semicolon}$")
            set(default ${CMAKE_MATCH_1})
            continue()
        elseif(line MATCHES "^export")
            fail(${module} ${number} "${line}" "only exported declarations and export default name are understood")
        endif()
        string(APPEND body "${line}\n")
    endforeach()
    if(module STREQUAL entry AND NOT default)
        message(FATAL_ERROR "${module} has no export default")
    endif()
    set(members "")
    foreach(name IN LISTS exports)
        string(APPEND members "${name}: ${name}, ")
    endforeach()
    if(default)
        string(APPEND members "default: ${default}, ")
    endif()
    string(APPEND script "\n// --- ${module} ---\nconst ${object} = (function () {\n${imports}${body}"
                         "return { ${members}}${semicolon}\n})()${semicolon}\n")
    list(APPEND emitted ${module})
    if(module STREQUAL entry)
        set(entry_exports ${exports})
        set(entry_object ${object})
    endif()
endforeach()

write_text(${OUTPUT_DIR}/kavri.js "${licence}\
// kavri.js: the page side of a Kavri application, as a classic script.
// Made from ${module_names} when Kavri was built: edit those instead.
//
// Load Qt's qwebchannel.js first, then this file:
//   <script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>
//   <script src=\"qrc:///kavri/kavri.js\"></script>
// It defines window.kavri (and module.exports where a bundler provides it).
(function () {
'use strict'${semicolon}
${script}
if (typeof module === 'object' && module && module.exports)
    module.exports = ${entry_object}.default${semicolon}
})()${semicolon}
")

# --- kavri.d.ts -------------------------------------------------------------
# Every top-level statement of the declarations is an export, which goes
# into the namespace; the default export's object, which the namespace
# itself is; or declare global, whose members stand at the top level.
read_lines(lines ${SOURCE_DIR}/${DECLARATIONS})
set(namespace "")
set(global "")
set(comment "")
set(declared)
set(default_members)
set(state header)
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(state STREQUAL "header")
        if(line MATCHES "^//")
            continue()
        endif()
        set(state none)
    endif()
    if(state STREQUAL "default")
        if(line MATCHES "^    readonly (${name_re}): typeof (${name_re})${semicolon}$")
            if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
                fail(${DECLARATIONS} ${number} "${line}" "a member of the default export that is not the export of its name")
            endif()
            list(APPEND default_members ${CMAKE_MATCH_1})
        elseif(line MATCHES "^}${semicolon}$")
            set(state after_default)
        else()
            fail(${DECLARATIONS} ${number} "${line}" "the default export lists readonly name: typeof name members only")
        endif()
        continue()
    elseif(state STREQUAL "after_default")
        if(NOT line MATCHES "^export default kavri${semicolon}$")
            fail(${DECLARATIONS} ${number} "${line}" "expected export default kavri after the default's object")
        endif()
        set(state none)
        set(comment "")
        continue()
    elseif(state STREQUAL "global")
        if(line STREQUAL "}")
            set(state none)
        else()
            # One level less; REGEX REPLACE would take every leading level.
            if(line MATCHES "^    ")
                string(SUBSTRING "${line}" 4 -1 line)
            endif()
            string(APPEND global "${line}\n")
        endif()
        continue()
    endif()
    # At the top level, or inside a statement that began there.
    if(line STREQUAL "")
        string(APPEND namespace "${comment}\n")
        set(comment "")
    elseif(line MATCHES "^(/\\*\\*| \\*)")
        string(APPEND comment "    ${line}\n")
    elseif(line MATCHES "^export (type|interface|class|const|function) (${name_re})")
        set(kind ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        if(kind MATCHES "^(class|const|function)$")
            list(APPEND declared ${name})
        endif()
        string(REGEX REPLACE "^export " "" line "${line}")
        string(APPEND namespace "${comment}    ${line}\n")
        set(comment "")
        set(state namespace)
    elseif(line MATCHES "^declare const kavri: {$")
        set(comment "")
        set(state default)
    elseif(line STREQUAL "declare global {")
        set(comment "")
        set(state global)
    elseif(line MATCHES "^[ })]" AND state STREQUAL "namespace")
        string(APPEND namespace "    ${line}\n")
    else()
        fail(${DECLARATIONS} ${number} "${line}" "not a top-level statement kavri.d.ts can be made from")
    endif()
endforeach()
string(APPEND namespace "${comment}")
list(REMOVE_DUPLICATES declared)

# The script, the module and both declarations offer the same values.
list(SORT entry_exports)
list(SORT declared)
list(SORT default_members)
if(NOT entry_exports STREQUAL declared OR NOT declared STREQUAL default_members)
    message(FATAL_ERROR "the page client's exports drifted apart: ${entry} exports '${entry_exports}', "
                        "${DECLARATIONS} declares '${declared}' and its default object has '${default_members}'")
endif()

string(REGEX REPLACE "^\n+" "" namespace "${namespace}")
string(REGEX REPLACE "\n\n+$" "\n" namespace "${namespace}")
write_text(${OUTPUT_DIR}/kavri.d.ts "${licence}\
// Type declarations for kavri.js, the page side of a Kavri application.
// Made from ${DECLARATIONS} when Kavri was built: edit that instead.
// kavri.js defines the global \`kavri\` (and module.exports where a bundler
// provides it)${semicolon} it needs Qt's qwebchannel.js loaded before it.

declare namespace kavri {
${namespace}}

${global}")

# --- the npm package --------------------------------------------------------
configure_file(${PACKAGE_JSON} ${OUTPUT_DIR}/package.json.new @ONLY)
file(COPY_FILE ${OUTPUT_DIR}/package.json.new ${OUTPUT_DIR}/package.json ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT_DIR}/package.json.new)
foreach(file IN LISTS MODULES DECLARATIONS)
    file(COPY_FILE ${SOURCE_DIR}/${file} ${OUTPUT_DIR}/${file} ONLY_IF_DIFFERENT)
endforeach()
# kavri/playwright, the end-to-end test fixture, as it is.
file(MAKE_DIRECTORY ${OUTPUT_DIR}/playwright)
foreach(file IN LISTS PLAYWRIGHT_FILES)
    file(COPY_FILE ${SOURCE_DIR}/playwright/${file} ${OUTPUT_DIR}/playwright/${file} ONLY_IF_DIFFERENT)
endforeach()
