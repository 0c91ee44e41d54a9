# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Windows code checked away from Windows: a MinGW-w64 cross compiler builds
# plain C++ (no Qt) into a static .exe, and wine runs it as a test.
#
# Sets, where the host is not Windows:
#   KAVRI_MINGW_CXX    the x86_64 MinGW-w64 C++ compiler (cache)
#   KAVRI_WINE64       the 64-bit wine loader (cache)
#   KAVRI_WINE_FOUND   TRUE when both were found
#   KAVRI_WINE_PREFIX  the one wine prefix every such test of this build shares
#
# kavri_add_wine_test(<name> SOURCES <files...> [DEPENDS <files...>]
#                     [LINK <-lname...>] [LABELS <labels...>])
#   Cross-compiles <name>.exe with src/ on the include path and runs it under
#   wine; the labels get "wine". Where KAVRI_WINE_FOUND is false it adds
#   nothing and says once, at configure time, which test it skipped and why.
#
# In a Windows build (cmake/toolchain-mingw-w64.cmake) the Qt tests themselves
# are Windows programs and kavri_add_wine_test adds nothing: what those plain
# C++ tests check, the Qt tests check there in full. Cross-built, the tests run
# under wine through cmake/wine-run.sh (CMAKE_CROSSCOMPILING_EMULATOR).

# Debian and Ubuntu keep wine64 in wine's library folder, off PATH.
set(_kavri_wine_paths /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine /opt/wine-stable/bin)

if(WIN32)
    set(KAVRI_WINE_FOUND FALSE)
    function(kavri_add_wine_test)
    endfunction()
    if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        find_program(KAVRI_WINE64 NAMES wine64 PATHS ${_kavri_wine_paths}
            DOC "64-bit wine loader for the Windows build's tests")
        find_program(KAVRI_XVFB Xvfb DOC "X server for the Windows build's tests")
        if(KAVRI_WINE64 AND KAVRI_XVFB)
            # Where wine finds the DLLs: Qt's, and the compiler's runtime.
            get_target_property(_kavri_qtcore Qt5::Core IMPORTED_LOCATION_RELEASE)
            get_filename_component(_kavri_dll_dirs "${_kavri_qtcore}" DIRECTORY)
            foreach(dll libstdc++-6.dll libwinpthread-1.dll)
                execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _kavri_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
                get_filename_component(_kavri_dll "${_kavri_dll}" DIRECTORY)
                if(_kavri_dll)
                    list(APPEND _kavri_dll_dirs "${_kavri_dll}")
                endif()
            endforeach()
            set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh
                ${KAVRI_WINE64} ${PROJECT_BINARY_DIR}/wine ${_kavri_dll_dirs} --)
        else()
            message(STATUS "The Windows tests are built but cannot run here: they need wine64 and Xvfb")
        endif()
    endif()
    return()
endif()

find_program(KAVRI_MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-posix
    DOC "MinGW-w64 C++ compiler for the tests run under wine")
find_program(KAVRI_WINE64 NAMES wine64 PATHS ${_kavri_wine_paths}
    DOC "64-bit wine loader for the tests built with MinGW")

if(KAVRI_MINGW_CXX AND KAVRI_WINE64)
    set(KAVRI_WINE_FOUND TRUE)
else()
    set(KAVRI_WINE_FOUND FALSE)
    set(_kavri_wine_missing "")
    if(NOT KAVRI_MINGW_CXX)
        list(APPEND _kavri_wine_missing "x86_64-w64-mingw32-g++")
    endif()
    if(NOT KAVRI_WINE64)
        list(APPEND _kavri_wine_missing "wine64")
    endif()
    string(REPLACE ";" " and " KAVRI_WINE_MISSING "${_kavri_wine_missing}")
endif()

set(KAVRI_WINE_PREFIX ${PROJECT_BINARY_DIR}/wineprefix)
# No Mono or Gecko installer dialogs while the prefix is made.
set(KAVRI_WINE_ENVIRONMENT
    "WINEPREFIX=${KAVRI_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# Making the prefix takes a while; it happens once, before the first wine test.
function(_kavri_wine_prefix_fixture)
    get_property(made GLOBAL PROPERTY KAVRI_WINE_PREFIX_TEST)
    if(made)
        return()
    endif()
    set_property(GLOBAL PROPERTY KAVRI_WINE_PREFIX_TEST TRUE)
    add_test(NAME kavri_wine_prefix COMMAND ${KAVRI_WINE64} wineboot --init)
    set_tests_properties(kavri_wine_prefix PROPERTIES
        FIXTURES_SETUP kavri_wine
        LABELS wine
        TIMEOUT 300
        ENVIRONMENT "${KAVRI_WINE_ENVIRONMENT}")
endfunction()

function(kavri_add_wine_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LINK;LABELS" ${ARGN})
    if(NOT KAVRI_WINE_FOUND)
        message(STATUS "${name} skipped: needs ${KAVRI_WINE_MISSING}")
        return()
    endif()
    _kavri_wine_prefix_fixture()

    set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
    add_custom_command(OUTPUT ${exe}
        COMMAND ${KAVRI_MINGW_CXX} -std=c++17 -O1 -Wall -Wextra -Wpedantic -static
                -I${PROJECT_SOURCE_DIR}/src ${ARG_SOURCES} ${ARG_LINK} -o ${exe}
        DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS}
        COMMENT "Cross-compiling ${name}.exe"
        VERBATIM)
    add_custom_target(${name}_exe ALL DEPENDS ${exe})
    add_test(NAME ${name} COMMAND ${KAVRI_WINE64} ${exe})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED kavri_wine
        LABELS "${ARG_LABELS};wine"
        TIMEOUT 300
        ENVIRONMENT "${KAVRI_WINE_ENVIRONMENT}")
endfunction()
