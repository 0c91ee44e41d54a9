# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Kavri's own packages. On Linux, Debian packages made by `cmake --build <dir> --target package`
# (or scripts/package) into <dir>/packages, one per install component:
#   libkavri0.1     (libkavri6-0.1)   the shared library            kavri_runtime
#   libkavri-dev    (libkavri6-dev)   headers, CMake package, .so   kavri_development
#   kavri-js                          the page files (share/kavri)  page
# The two flavours' packages install side by side; kavri-js is the same for
# both. The runtime's dependencies are dpkg-shlibdeps', and its shlibs file
# lets programs built against it depend on it in turn; the -dev package
# depends on the runtime and on the Debian packages that hold the CMake
# packages that finding Kavri's Qt loaded (asked of dpkg at configure time).

# On Windows (the MinGW cross build) the package is one ZIP instead:
# Kavri-<version>-windows-x86_64.zip with the DLL, its import library, the
# headers, the CMake package and the page files, and beside the DLL what it
# needs to run: the Qt DLLs it links, Qt's windows platform plugin and the
# compiler's runtime DLLs.
if(WIN32)
    foreach(component IN LISTS KAVRI_QT_COMPONENTS)
        install(FILES $<TARGET_FILE:${KAVRI_QT}::${component}> DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT kavri_windows_runtime EXCLUDE_FROM_ALL)
    endforeach()
    if(TARGET ${KAVRI_QT}::QWindowsIntegrationPlugin)
        install(FILES $<TARGET_FILE:${KAVRI_QT}::QWindowsIntegrationPlugin>
            DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms COMPONENT kavri_windows_runtime EXCLUDE_FROM_ALL)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
                install(FILES "${path}" DESTINATION ${CMAKE_INSTALL_BINDIR}
                    COMPONENT kavri_windows_runtime EXCLUDE_FROM_ALL)
            endif()
        endforeach()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${KAVRI_PACKAGE_NAME}
        COMPONENT kavri_windows_runtime EXCLUDE_FROM_ALL)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME ${KAVRI_PACKAGE_NAME})
    set(CPACK_PACKAGE_VENDOR "The Kavri authors")
    set(CPACK_PACKAGE_FILE_NAME ${KAVRI_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_COMPONENTS_ALL kavri_runtime kavri_development page kavri_windows_runtime)
    include(CPack)
    return()
endif()

set(_kavri_deb_version ${PROJECT_VERSION}-1)
set(_kavri_doc ${PROJECT_BINARY_DIR}/debian-doc)

# Which Debian package holds each CMake package the -dev package's config finds.
set(_kavri_dev_depends "")
find_program(KAVRI_DPKG_QUERY dpkg-query)
function(_kavri_owning_package variable file)
    set(${variable} "" PARENT_SCOPE)
    get_filename_component(file "${file}" REALPATH)
    if(NOT KAVRI_DPKG_QUERY OR NOT EXISTS "${file}")
        return()
    endif()
    execute_process(COMMAND "${KAVRI_DPKG_QUERY}" -S "${file}"
        OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0 AND owner MATCHES "^([^:,]+)")
        set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
endfunction()
# Every CMake package of this Qt that finding Kavri's components loaded
# (their own dependencies, such as Qt's tools, included).
get_cmake_property(_kavri_variables VARIABLES)
foreach(variable IN LISTS _kavri_variables)
    if(variable MATCHES "^(${KAVRI_QT}[A-Za-z]*)_DIR$" AND IS_DIRECTORY "${${variable}}")
        set(name ${CMAKE_MATCH_1})
        _kavri_owning_package(owner "${${variable}}/${name}Config.cmake")
        if(owner)
            list(APPEND _kavri_dev_depends "${owner} (>= ${KAVRI_QT_MIN_VERSION})")
        endif()
    endif()
endforeach()
_kavri_owning_package(owner "${nlohmann_json_DIR}/nlohmann_jsonConfig.cmake")
if(owner)
    # The very version the library was built with (json is in its ABI).
    math(EXPR next_patch "${nlohmann_json_VERSION_PATCH} + 1")
    set(next "${nlohmann_json_VERSION_MAJOR}.${nlohmann_json_VERSION_MINOR}.${next_patch}")
    list(APPEND _kavri_dev_depends "${owner} (>= ${nlohmann_json_VERSION})" "${owner} (<< ${next})")
endif()
if(KAVRI_DPKG_QUERY AND NOT _kavri_dev_depends)
    message(STATUS "Kavri packages: dpkg knows no package of Qt's CMake files: the -dev package names no Qt")
endif()
list(REMOVE_DUPLICATES _kavri_dev_depends)
list(PREPEND _kavri_dev_depends "${KAVRI_DEBIAN_RUNTIME_PACKAGE} (= ${_kavri_deb_version})"
    "kavri-js (= ${_kavri_deb_version})")
list(JOIN _kavri_dev_depends ", " _kavri_dev_depends)

# copyright and changelog.Debian.gz of each package, installed only when packaging.
_kavri_package_licence_text(_kavri_licence "${PROJECT_SOURCE_DIR}/LICENSE")
string(TIMESTAMP _kavri_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_program(KAVRI_GZIP gzip)
foreach(pair "kavri_runtime;${KAVRI_DEBIAN_RUNTIME_PACKAGE}" "kavri_development;${KAVRI_DEBIAN_DEV_PACKAGE}" "page;kavri-js")
    list(GET pair 0 component)
    list(GET pair 1 package)
    set(dir ${_kavri_doc}/${package})
    file(WRITE ${dir}/copyright
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: Kavri\n\nFiles: *\nCopyright: 2026 The Kavri authors\nLicense: MIT\n${_kavri_licence}\n")
    file(WRITE ${dir}/changelog.Debian
        "${package} (${_kavri_deb_version}) unstable; urgency=medium\n\n"
        "  * Kavri ${PROJECT_VERSION}.\n\n -- ${KAVRI_PACKAGE_MAINTAINER}  ${_kavri_date}\n")
    if(KAVRI_GZIP)
        execute_process(COMMAND ${KAVRI_GZIP} -9nf ${dir}/changelog.Debian)
        install(FILES ${dir}/copyright ${dir}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
    endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavri)
set(CPACK_PACKAGE_VENDOR "The Kavri authors")
set(CPACK_PACKAGE_CONTACT "${KAVRI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kavri_runtime kavri_development page)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_KAVRI_RUNTIME_PACKAGE_NAME ${KAVRI_DEBIAN_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_KAVRI_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_KAVRI_RUNTIME_PACKAGE_SHLIBDEPS ON)
# Only the runtime package holds a shared object. Any later build of the
# same soname will do for a program built against this one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The cache of the dynamic linker is renewed by dpkg's trigger (CPack's
# maintainer scripts also call ldconfig).
file(WRITE ${_kavri_doc}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_KAVRI_RUNTIME_PACKAGE_CONTROL_EXTRA ${_kavri_doc}/triggers)
# CPack puts the project's summary above each package's description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_KAVRI_RUNTIME_DESCRIPTION "The library, built for ${KAVRI_QT}. Kavri shows a web page as the user interface of a Qt Widgets application
and lets the page call the application's C++ modules.")

set(CPACK_DEBIAN_KAVRI_DEVELOPMENT_PACKAGE_NAME ${KAVRI_DEBIAN_DEV_PACKAGE})
set(CPACK_DEBIAN_KAVRI_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_KAVRI_DEVELOPMENT_PACKAGE_DEPENDS "${_kavri_dev_depends}")
set(CPACK_DEBIAN_KAVRI_DEVELOPMENT_DESCRIPTION "The development files for ${KAVRI_QT}: the headers and the CMake package ${KAVRI_PACKAGE_NAME} for ${KAVRI_QT}, with
kavri_add_frontend() and kavri_add_package().")

set(CPACK_DEBIAN_PAGE_PACKAGE_NAME kavri-js)
set(CPACK_DEBIAN_PAGE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PAGE_PACKAGE_SECTION javascript)
set(CPACK_DEBIAN_PAGE_DESCRIPTION "The page files: the script that pages of Kavri applications load, its TypeScript typings,
the same client as an npm package of an ES module, and the Playwright
fixture for end-to-end tests. Shared by every Qt flavour of Kavri.")

foreach(component KAVRI_RUNTIME KAVRI_DEVELOPMENT PAGE)
    _kavri_package_wrap(CPACK_DEBIAN_${component}_DESCRIPTION "${CPACK_DEBIAN_${component}_DESCRIPTION}")
endforeach()

include(CPack)
