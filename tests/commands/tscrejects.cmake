# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script: compiles MISMATCHES with tsc and passes when tsc rejects
# exactly the lines marked "rejected" in it, so that each mismatch is shown
# to fail on its own, and nothing else does. A mark that quotes a text,
# // rejected: "text", also needs that text in tsc's message for the line.
# TSC_FLAGS adds options.
foreach(var TSC MISMATCHES DECLARATIONS)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(STRINGS ${MISMATCHES} lines)
set(marked)
set(said)
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "// rejected")
        list(APPEND marked ${number})
    endif()
    if(line MATCHES "// rejected: \"([^\"]+)\"")
        list(APPEND said "${number}=${CMAKE_MATCH_1}")
    endif()
endforeach()

execute_process(COMMAND ${TSC} --noEmit --strict --pretty false --target es2017 --lib es2017,dom ${TSC_FLAGS}
                        ${DECLARATIONS} ${MISMATCHES}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
    message(FATAL_ERROR "tsc accepted every mismatching call in ${MISMATCHES}")
endif()
get_filename_component(name ${MISMATCHES} NAME)
string(REGEX MATCHALL "${name}\\([0-9]+," reported "${output}")
set(rejected)
foreach(at IN LISTS reported)
    string(REGEX REPLACE ".*\\(([0-9]+),$" "\\1" at "${at}")
    list(APPEND rejected ${at})
endforeach()
list(REMOVE_DUPLICATES rejected)
set(accepted ${marked})
list(REMOVE_ITEM accepted ${rejected})
set(unexpected ${rejected})
list(REMOVE_ITEM unexpected ${marked})
if(accepted OR unexpected OR NOT rejected)
    message(FATAL_ERROR "tsc should reject lines ${marked} of ${name} and nothing else; "
                        "it accepted lines '${accepted}' and rejected unmarked lines '${unexpected}':\n${output}")
endif()
foreach(entry IN LISTS said)
    string(REGEX REPLACE "^([0-9]+)=.*" "\\1" at "${entry}")
    string(REGEX REPLACE "^[0-9]+=" "" text "${entry}")
    string(REGEX MATCH "${name}\\(${at},[^\n]*" messages "${output}")
    string(FIND "${messages}" "${text}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "tsc's message for line ${at} of ${name} does not say '${text}':\n${output}")
    endif()
endforeach()
list(LENGTH marked total)
message(STATUS "tsc rejected each of the ${total} mismatching calls")
