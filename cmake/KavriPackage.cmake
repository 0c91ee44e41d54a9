# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# kavri_add_package(<target>
#     ID <reverse-DNS id>            e.g. org.example.Notes: names the desktop entry,
#                                    the metadata and the icons
#     SUMMARY <one line>  DESCRIPTION <paragraph>  MAINTAINER "<Name> <mail>"
#     LICENSE_FILE <file>  DESKTOP_FILE <file>  METAINFO <file>  ICONS <file>...
#     [PACKAGE_NAME <name>] [VERSION <v>] [REVISION <n>]
#     [LICENSE <SPDX id>] [COPYRIGHT <text>] [HOMEPAGE <url>] [SECTION <section>]
#     [DEPENDS <Debian dependency>...] [BUNDLE_KAVRI] [EXCLUDE_FROM_ALL])
#
# Installs the application executable <target> with its desktop entry, its
# AppStream metadata and its icons, and adds the build target
# <target>_package, which makes of them in OUTPUT (default
# ${CMAKE_BINARY_DIR}/packages):
# - <package>_<version>-<revision>_<arch>.deb, installed under /usr:
#     bin/<target>                               the executable (its page is in it)
#     share/applications/<ID>.desktop            the desktop entry, as given
#     share/metainfo/<ID>.metainfo.xml           the AppStream metadata, as given
#     share/icons/hicolor/<N>x<N>/apps/<ID>.png  each PNG of ICONS at its own size
#     share/icons/hicolor/scalable/apps/<ID>.svg an SVG of ICONS
#     share/doc/<package>/copyright, changelog.Debian.gz
#   Its dependencies are computed by dpkg-shlibdeps from what the files link,
#   Kavri's package among them (libkavri0.1 for Qt 5, libkavri6-0.1 for
#   Qt 6) unless BUNDLE_KAVRI carries the library privately, in
#   lib/<package>/, where the executable finds it through its RUNPATH.
# - <package>-<version>-linux-<arch>.tar.gz, the same files under one
#   folder with Kavri always carried privately: it runs from wherever it is
#   unpacked (bin/<target>), with Qt and the rest from the system.
#
# DESKTOP_FILE's Icon= should be <ID> and its Exec= <target>; the
# metadata's launchable <ID>.desktop. The page must be in the executable
# (kavri_add_frontend without INSTALL): a package has no folder beside the
# executable to serve files from. EXCLUDE_FROM_ALL leaves the files out of a
# plain `cmake --install`, as the examples in a library's tree want.

function(_kavri_package_png_size variable file)
    # A PNG's width and height are the first fields of its IHDR chunk, 16 bytes in.
    file(READ "${file}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "kavri_add_package: ${file} is not a PNG file")
    endif()
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT width EQUAL height)
        message(FATAL_ERROR "kavri_add_package: ${file} is ${width}x${height}; icons are square")
    endif()
    set(${variable} ${width} PARENT_SCOPE)
endfunction()

# The Debian copyright format's licence text: blank lines become " .".
function(_kavri_package_licence_text variable file)
    file(READ "${file}" text)
    string(STRIP "${text}" text)
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Text wrapped into lines of at most 79 characters, for a package's description.
function(_kavri_package_wrap variable text)
    string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
    string(STRIP "${text}" text)
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE " " ";" words "${text}")
    set(result "")
    set(line "")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(line STREQUAL "")
            set(line "${word}")
        elseif(length GREATER 79)
            string(APPEND result "${line}\n")
            set(line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    set(${variable} "${result}${line}" PARENT_SCOPE)
endfunction()

function(kavri_add_package target)
    cmake_parse_arguments(ARG "BUNDLE_KAVRI;EXCLUDE_FROM_ALL"
        "ID;SUMMARY;DESCRIPTION;MAINTAINER;PACKAGE_NAME;VERSION;REVISION;LICENSE;LICENSE_FILE;COPYRIGHT;HOMEPAGE;SECTION;DESKTOP_FILE;METAINFO;OUTPUT"
        "ICONS;DEPENDS" ${ARGN})
    set(fn "kavri_add_package(${target})")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${fn}: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT TARGET ${target})
        message(FATAL_ERROR "${fn}: no such target")
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
        message(FATAL_ERROR "${fn}: ${target} is not an executable")
    endif()
    foreach(required ID SUMMARY DESCRIPTION MAINTAINER LICENSE_FILE DESKTOP_FILE METAINFO ICONS)
        if(NOT ARG_${required})
            message(FATAL_ERROR "${fn}: ${required} is required")
        endif()
    endforeach()
    if(NOT ARG_ID MATCHES "^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$")
        message(FATAL_ERROR "${fn}: ID ${ARG_ID} is not a reverse-DNS name such as org.example.App")
    endif()
    get_target_property(served_from_files ${target} KAVRI_FRONTEND_DIRECTORY)
    if(served_from_files)
        message(FATAL_ERROR "${fn}: the page is installed beside the executable "
            "(kavri_add_frontend INSTALL); a package needs it in the executable: drop INSTALL")
    endif()
    if(NOT ARG_PACKAGE_NAME)
        string(TOLOWER "${target}" ARG_PACKAGE_NAME)
    endif()
    if(NOT ARG_PACKAGE_NAME MATCHES "^[a-z0-9][a-z0-9.+-]+$")
        message(FATAL_ERROR "${fn}: ${ARG_PACKAGE_NAME} is not a Debian package name (a-z, 0-9, . + -)")
    endif()
    if(NOT ARG_VERSION)
        set(ARG_VERSION "${PROJECT_VERSION}")
    endif()
    if(NOT ARG_VERSION)
        message(FATAL_ERROR "${fn}: VERSION is required when the project has none")
    endif()
    if(NOT ARG_REVISION)
        set(ARG_REVISION 1)
    endif()
    if(NOT ARG_LICENSE)
        set(ARG_LICENSE "MIT")
    endif()
    if(NOT ARG_COPYRIGHT)
        set(ARG_COPYRIGHT "${ARG_MAINTAINER}")
    endif()
    if(NOT ARG_SECTION)
        set(ARG_SECTION misc)
    endif()
    if(NOT ARG_OUTPUT)
        set(ARG_OUTPUT "${CMAKE_BINARY_DIR}/packages")
    endif()

    # The Kavri the application links: the package's imported target, or the
    # library of a Kavri added with add_subdirectory.
    if(TARGET Kavri6::Kavri)
        set(kavri Kavri6::Kavri)
    elseif(TARGET Kavri::Kavri)
        set(kavri Kavri::Kavri)
    else()
        message(FATAL_ERROR "${fn}: find Kavri (or add it with add_subdirectory) first")
    endif()
    get_property(kavri_package GLOBAL PROPERTY KAVRI_DEBIAN_RUNTIME_PACKAGE)
    get_property(kavri_version GLOBAL PROPERTY KAVRI_VERSION)
    get_property(kavri_licence GLOBAL PROPERTY KAVRI_LICENSE_FILE)

    set(pkg "${ARG_PACKAGE_NAME}")
    set(component "${target}")
    set(kavri_component "${target}_kavri")
    set(private_dir "lib/${pkg}")
    set(exclude "")
    if(ARG_EXCLUDE_FROM_ALL)
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    set(work "${CMAKE_CURRENT_BINARY_DIR}/${target}_package")

    # The executable finds a private Kavri beside it wherever the tree lies.
    set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH "$ORIGIN/../${private_dir}")
    install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${component} ${exclude})
    install(FILES "${ARG_DESKTOP_FILE}" DESTINATION share/applications RENAME "${ARG_ID}.desktop"
        COMPONENT ${component} ${exclude})
    install(FILES "${ARG_METAINFO}" DESTINATION share/metainfo RENAME "${ARG_ID}.metainfo.xml"
        COMPONENT ${component} ${exclude})
    foreach(icon IN LISTS ARG_ICONS)
        get_filename_component(icon "${icon}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(icon MATCHES "\\.svg$")
            install(FILES "${icon}" DESTINATION share/icons/hicolor/scalable/apps RENAME "${ARG_ID}.svg"
                COMPONENT ${component} ${exclude})
        elseif(icon MATCHES "\\.png$")
            _kavri_package_png_size(size "${icon}")
            install(FILES "${icon}" DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME "${ARG_ID}.png"
                COMPONENT ${component} ${exclude})
        else()
            message(FATAL_ERROR "${fn}: icon ${icon} is neither .png nor .svg")
        endif()
    endforeach()

    # copyright in Debian's machine-readable form, a bundled Kavri's licence included.
    get_filename_component(licence_file "${ARG_LICENSE_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    _kavri_package_licence_text(licence "${licence_file}")
    set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    string(APPEND copyright "Upstream-Name: ${pkg}\n\nFiles: *\nCopyright: ${ARG_COPYRIGHT}\nLicense: ${ARG_LICENSE}\n${licence}\n")
    if(kavri_licence)
        _kavri_package_licence_text(kavri_text "${kavri_licence}")
        string(APPEND copyright "\nFiles: ${private_dir}/*\nCopyright: 2026 The Kavri authors\nLicense: MIT\n${kavri_text}\n")
    endif()
    file(WRITE "${work}/copyright" "${copyright}")
    # A changelog entry for this version, compressed as Debian wants it (gzip -9n).
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE "${work}/changelog.Debian"
        "${pkg} (${ARG_VERSION}-${ARG_REVISION}) unstable; urgency=medium\n\n"
        "  * Package of ${target} ${ARG_VERSION}.\n\n -- ${ARG_MAINTAINER}  ${date}\n")
    find_program(KAVRI_GZIP gzip)
    if(NOT KAVRI_GZIP)
        message(FATAL_ERROR "${fn}: gzip is needed for the changelog")
    endif()
    execute_process(COMMAND "${KAVRI_GZIP}" -9nf "${work}/changelog.Debian" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${fn}: gzip failed")
    endif()
    install(FILES "${work}/copyright" "${work}/changelog.Debian.gz" DESTINATION share/doc/${pkg}
        COMPONENT ${component} ${exclude})

    # The private Kavri: the library under its soname, stripped as the
    # packages strip the rest.
    set(kavri_exclude EXCLUDE_FROM_ALL)
    if(ARG_BUNDLE_KAVRI AND NOT ARG_EXCLUDE_FROM_ALL)
        set(kavri_exclude "")
    endif()
    install(CODE "
        set(kavri_dir \"\${CMAKE_INSTALL_PREFIX}/${private_dir}\")
        file(INSTALL DESTINATION \"\${kavri_dir}\" TYPE SHARED_LIBRARY FOLLOW_SYMLINK_CHAIN
             FILES \"$<TARGET_SONAME_FILE:${kavri}>\")
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${kavri_dir}/$<TARGET_FILE_NAME:${kavri}>\")
        endif()" COMPONENT ${kavri_component} ${kavri_exclude})

    # Each package has a CPack configuration of its own, so that an
    # application's packages and its project's own CPack do not meet.
    # CPack puts the summary above the description.
    _kavri_package_wrap(description "${ARG_DESCRIPTION}")
    set(description "set(CPACK_PACKAGE_DESCRIPTION [==[${description}]==])\n")
    set(install_app "${CMAKE_BINARY_DIR};${PROJECT_NAME};${component};/")
    set(install_kavri "${CMAKE_BINARY_DIR};${PROJECT_NAME};${kavri_component};/")
    set(common "set(CPACK_CMAKE_GENERATOR [==[${CMAKE_GENERATOR}]==])
set(CPACK_PACKAGE_NAME [==[${pkg}]==])
set(CPACK_PACKAGE_VERSION [==[${ARG_VERSION}]==])
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY [==[${ARG_SUMMARY}]==])
set(CPACK_PACKAGE_CONTACT [==[${ARG_MAINTAINER}]==])
set(CPACK_PACKAGE_DIRECTORY [==[${ARG_OUTPUT}]==])
set(CPACK_STRIP_FILES ON)
set(CPACK_SYSTEM_NAME [==[${CMAKE_SYSTEM_NAME}]==])
set(CPACK_TOPLEVEL_TAG [==[${CMAKE_SYSTEM_NAME}]==])
set(CPACK_INSTALL_PREFIX [==[${CMAKE_INSTALL_PREFIX}]==])
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGE_RELOCATABLE ON)
set(CPACK_READELF_EXECUTABLE [==[${CMAKE_READELF}]==])
set(CPACK_OBJDUMP_EXECUTABLE [==[${CMAKE_OBJDUMP}]==])
set(CPACK_PACKAGE_FILE_NAME [==[${pkg}-${ARG_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}]==])
${description}")
    set(deb_projects "${install_app}")
    set(depends "${ARG_DEPENDS}")
    set(private_dirs "")
    if(ARG_BUNDLE_KAVRI)
        list(APPEND deb_projects ${install_kavri})
    else()
        # dpkg-shlibdeps finds the library where it was built or found,
        # and leaves it to Kavri's own package, named here.
        set(private_dirs "$<TARGET_FILE_DIR:${kavri}>")
        if(NOT kavri_package)
            message(FATAL_ERROR "${fn}: this Kavri names no Debian package of its own: use BUNDLE_KAVRI")
        endif()
        list(APPEND depends "${kavri_package} (>= ${kavri_version})")
    endif()
    list(JOIN depends ", " depends)
    set(homepage "")
    if(ARG_HOMEPAGE)
        set(homepage "set(CPACK_DEBIAN_PACKAGE_HOMEPAGE [==[${ARG_HOMEPAGE}]==])\n")
    endif()
    file(GENERATE OUTPUT "${work}/deb.cmake" CONTENT "${common}${homepage}
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS [==[${deb_projects}]==])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE [==[${ARG_REVISION}]==])
set(CPACK_DEBIAN_PACKAGE_SECTION [==[${ARG_SECTION}]==])
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS [==[${private_dirs}]==])
set(CPACK_DEBIAN_PACKAGE_DEPENDS [==[${depends}]==])
")
    file(GENERATE OUTPUT "${work}/tgz.cmake" CONTENT "${common}
set(CPACK_GENERATOR TGZ)
set(CPACK_INSTALL_CMAKE_PROJECTS [==[${install_app};${install_kavri}]==])
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
")
    add_custom_target(${target}_package
        COMMAND "${CMAKE_CPACK_COMMAND}" --config "${work}/deb.cmake" -C $<CONFIG>
        COMMAND "${CMAKE_CPACK_COMMAND}" --config "${work}/tgz.cmake" -C $<CONFIG>
        COMMENT "Packaging ${target}: ${ARG_OUTPUT}"
        VERBATIM)
    add_dependencies(${target}_package ${target})
    if(TARGET Kavri)
        add_dependencies(${target}_package Kavri)
    endif()
endfunction()
