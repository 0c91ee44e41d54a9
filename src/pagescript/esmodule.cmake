# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script: makes the npm package of the page client in OUTPUT_DIR
# from the classic script and its typings in SOURCE_DIR, so that both forms
# come from one source. kavri.mjs is kavri.js returning its object instead of
# setting window.kavri, with named exports; kavri.d.mts is the namespace of
# kavri.d.ts as a module. The files of js/playwright/ (PLAYWRIGHT_FILES)
# are copied into playwright/.
cmake_minimum_required(VERSION 3.16)

foreach(var SOURCE_DIR OUTPUT_DIR PACKAGE_JSON VERSION PLAYWRIGHT_FILES)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# Replaces the one occurrence of what in text, and fails on none or more:
# the generated module must not drift silently from the source.
function(replace_once variable what with)
    set(text "${${variable}}")
    string(FIND "${text}" "${what}" first)
    string(FIND "${text}" "${what}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "expected exactly one \"${what}\" in ${CURRENT_FILE}")
    endif()
    string(REPLACE "${what}" "${with}" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The text between begin and end, both excluded; both must be there.
function(between variable text begin end)
    string(FIND "${text}" "${begin}" from)
    if(from EQUAL -1)
        message(FATAL_ERROR "no \"${begin}\" in ${CURRENT_FILE}")
    endif()
    string(LENGTH "${begin}" length)
    math(EXPR from "${from} + ${length}")
    string(SUBSTRING "${text}" ${from} -1 rest)
    string(FIND "${rest}" "${end}" to)
    if(to EQUAL -1)
        message(FATAL_ERROR "no \"${end}\" after \"${begin}\" in ${CURRENT_FILE}")
    endif()
    string(SUBSTRING "${rest}" 0 ${to} inner)
    set(${variable} "${inner}" PARENT_SCOPE)
endfunction()

set(note "// Made from kavri.js when Kavri was built; edit that file instead.\n")

# --- kavri.mjs -------------------------------------------------------------
set(CURRENT_FILE ${SOURCE_DIR}/kavri.js)
file(READ ${CURRENT_FILE} script)
between(members "${script}" "\n    const kavri = {\n" "\n    };\n")
string(REGEX MATCHALL "(^|\n) +[A-Za-z_$][A-Za-z0-9_$]*:" keys "${members}")
set(names)
foreach(key IN LISTS keys)
    string(REGEX REPLACE "^\n? +([^:]+):$" "\\1" name "${key}")
    list(APPEND names ${name})
endforeach()
if(NOT names)
    message(FATAL_ERROR "no members found in the kavri object of ${CURRENT_FILE}")
endif()
between(classic "${script}" "    // begin classic export\n" "    // end classic export\n")
replace_once(script "    // begin classic export\n${classic}    // end classic export\n" "    return kavri;\n")
replace_once(script "\n(function (global) {\n" "\nconst kavri = (function (global) {\n")
replace_once(script "\n})(typeof window !== 'undefined' ? window : this);\n" "\n})(globalThis);\n")
list(JOIN names ", " exported)
string(APPEND script "\nexport default kavri;\nexport const { ${exported} } = kavri;\n")
file(WRITE ${OUTPUT_DIR}/kavri.mjs.new "${note}${script}")

# --- kavri.d.mts -----------------------------------------------------------
set(CURRENT_FILE ${SOURCE_DIR}/kavri.d.ts)
file(READ ${CURRENT_FILE} typings)
between(body "${typings}" "\ndeclare namespace kavri {\n" "\n}\n")
string(REGEX REPLACE "\n    " "\n" body "\n${body}")
string(REGEX REPLACE "\n(type|interface|class|const|function) " "\nexport \\1 " body "${body}")
string(REGEX MATCHALL "\nexport (const|function|class) [A-Za-z_$][A-Za-z0-9_$]*" values "${body}")
set(members "")
set(seen)
foreach(value IN LISTS values)
    string(REGEX REPLACE "^\nexport [a-z]+ " "" name "${value}")
    if(NOT name IN_LIST seen)
        list(APPEND seen ${name})
        string(APPEND members "    readonly ${name}: typeof ${name};\n")
    endif()
endforeach()
# The licence lines of the source, then the module.
string(REGEX MATCH "^(// SPDX[^\n]*\n)+" licence "${typings}")
file(WRITE ${OUTPUT_DIR}/kavri.d.mts.new
    "${licence}${note}// Types of kavri.mjs: import { request, on } from \"kavri\".\n${body}\n\n"
    "/** Everything above in one object, the module's default export. */\n"
    "declare const kavri: {\n${members}};\nexport default kavri;\n")

# --- package.json and the classic files beside them -------------------------
configure_file(${PACKAGE_JSON} ${OUTPUT_DIR}/package.json.new @ONLY)

# Rewritten only when changed, so that what depends on them is not rebuilt.
foreach(file kavri.mjs kavri.d.mts package.json)
    file(COPY_FILE ${OUTPUT_DIR}/${file}.new ${OUTPUT_DIR}/${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${OUTPUT_DIR}/${file}.new)
endforeach()
foreach(file kavri.js kavri.d.ts)
    file(COPY_FILE ${SOURCE_DIR}/${file} ${OUTPUT_DIR}/${file} ONLY_IF_DIFFERENT)
endforeach()
# kavri/playwright, the end-to-end test fixture, as it is.
file(MAKE_DIRECTORY ${OUTPUT_DIR}/playwright)
foreach(file IN LISTS PLAYWRIGHT_FILES)
    file(COPY_FILE ${SOURCE_DIR}/playwright/${file} ${OUTPUT_DIR}/playwright/${file} ONLY_IF_DIFFERENT)
endforeach()
