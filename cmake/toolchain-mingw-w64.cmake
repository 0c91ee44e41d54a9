# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Cross-builds Kavri for 64-bit Windows with Debian's posix-thread MinGW
# compiler against a Qt for Windows, such as the one scripts/windows-qt builds:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
#         -DKAVRI_WINDOWS_QT=$(scripts/windows-qt) -DKAVRI_WEBENGINE=OFF
#
# There is no QtWebEngine for MinGW, hence KAVRI_WEBENGINE=OFF. The tests run
# under wine where it is installed (cmake/KavriWine.cmake).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVRI_MINGW_TRIPLET x86_64-w64-mingw32)
# The win32-thread flavour has no std::thread; Qt for Windows was built with this one.
set(CMAKE_C_COMPILER ${KAVRI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVRI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVRI_MINGW_TRIPLET}-windres)

if(NOT KAVRI_WINDOWS_QT AND DEFINED ENV{KAVRI_WINDOWS_QT})
    set(KAVRI_WINDOWS_QT "$ENV{KAVRI_WINDOWS_QT}")
endif()
if(NOT KAVRI_WINDOWS_QT OR NOT EXISTS "${KAVRI_WINDOWS_QT}/lib/cmake/Qt5")
    message(FATAL_ERROR "KAVRI_WINDOWS_QT must name a Qt for Windows prefix (scripts/windows-qt prints one)")
endif()
set(KAVRI_WINDOWS_QT "${KAVRI_WINDOWS_QT}" CACHE PATH "Qt for Windows prefix")
# try_compile projects read this file again and need the same answer.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KAVRI_WINDOWS_QT)

set(CMAKE_FIND_ROOT_PATH /usr/${KAVRI_MINGW_TRIPLET} "${KAVRI_WINDOWS_QT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH "${KAVRI_WINDOWS_QT}")

# The JSON library is header-only, so the host's copy serves; its package
# would put the whole of /usr/include on the path, which must never meet
# MinGW's headers. A package of our own names only its folder.
set(_kavri_json_dir "${CMAKE_BINARY_DIR}/kavri-host-json")
if(NOT EXISTS "${_kavri_json_dir}/include/nlohmann" AND EXISTS /usr/include/nlohmann)
    file(MAKE_DIRECTORY "${_kavri_json_dir}/include")
    file(CREATE_LINK /usr/include/nlohmann "${_kavri_json_dir}/include/nlohmann" SYMBOLIC)
    file(WRITE "${_kavri_json_dir}/nlohmann_jsonConfig.cmake" [=[
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/include")
endif()
]=])
    file(COPY /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake
         DESTINATION "${_kavri_json_dir}")
endif()
set(nlohmann_json_DIR "${_kavri_json_dir}" CACHE PATH "")
