# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Fails when the shipped library defines a test double: the emulated desktop
# of the tests, anything of their KavriTest namespace, or, away from Windows,
# a Win32 layer at all (there it could only be an emulation).
#   cmake -DNM=<nm> -DLIBRARY=<libKavri.so> [-DWINDOWS=ON] -P shippedsymbols.cmake
if(NOT NM OR NOT EXISTS "${NM}")
    message("SKIPPED: nm is not installed, so the shipped library's symbols cannot be listed")
    return()
endif()
execute_process(COMMAND "${NM}" -C --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()
# An empty or foreign listing would pass every check below.
if(NOT symbols MATCHES "Kavri::FramelessHelper::nativeEvent")
    message(FATAL_ERROR "${LIBRARY} does not look like Kavri: no Kavri::FramelessHelper::nativeEvent")
endif()

set(forbidden "[Ee]mulat" "KavriTest::")
if(NOT WINDOWS)
    list(APPEND forbidden "Kavri::Win32Api::" "Kavri::NativeEventBackend")
endif()
set(found "")
foreach(pattern IN LISTS forbidden)
    string(REGEX MATCHALL "[^\n]*${pattern}[^\n]*" hits "${symbols}")
    foreach(hit IN LISTS hits)
        string(APPEND found "\n  ${hit}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "${LIBRARY} ships test code:${found}")
endif()
message("${LIBRARY}: no test double")
