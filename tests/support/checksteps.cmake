# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Steps of the cmake -P scripts behind the build and install tests.
cmake_minimum_required(VERSION 3.21)  # file(REAL_PATH), find_program(NO_CACHE)

# require(<var>...): stops unless every variable is set.
function(require)
    foreach(var IN LISTS ARGN)
        if(NOT ${var})
            message(FATAL_ERROR "${var} is not set")
        endif()
    endforeach()
endfunction()

# run(<step> <command>...): stops with the command's output if it fails;
# leaves that output in `output`.
function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
    message(STATUS "${step}: ok")
    set(output "${output}" PARENT_SCOPE)
endfunction()
