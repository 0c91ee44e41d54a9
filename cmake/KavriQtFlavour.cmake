# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Picks the Qt that Kavri is built against and names the flavour after it.
# Everything else in the tree links versionless Qt:: targets (Qt 5.15 has
# them too) and installs under the names set here, so no other file needs to
# know which Qt it is.
#
# In:  KAVRI_QT_MAJOR (5, 6, or empty: the Qt the including project already
#      uses, else Qt 5 if it is complete, else Qt 6); KAVRI_WEBENGINE.
# Out: KAVRI_QT               Qt5 or Qt6, for find_package(${KAVRI_QT} COMPONENTS ...)
#      KAVRI_QT_MIN_VERSION   the oldest Qt of that major that Kavri supports
#      KAVRI_PACKAGE_NAME     Kavri or Kavri6: package, export namespace, library file
#      KAVRI_INCLUDE_SUBDIR   where the kavri/ header folder installs, under the include dir
#      KAVRI_QT_COMPONENTS    the Qt modules the library links
#      KAVRI_OTHER_QT, KAVRI_OTHER_PACKAGE_NAME   the same for the other flavour

set(KAVRI_QT_MAJOR "" CACHE STRING
    "Qt major version to build against: 5 or 6 (empty: Qt 5 if found, else Qt 6)")
set_property(CACHE KAVRI_QT_MAJOR PROPERTY STRINGS "" 5 6)

# Network for the local socket of one instance; DBus for desktop
# notifications where the desktop has a session bus.
set(KAVRI_QT_COMPONENTS Core Gui Widgets Network)
if(UNIX AND NOT APPLE)
    list(APPEND KAVRI_QT_COMPONENTS DBus)
endif()
if(KAVRI_WEBENGINE)
    list(APPEND KAVRI_QT_COMPONENTS WebEngineCore WebEngineWidgets WebChannel)
endif()

set(_kavri_qt5_min 5.15)
set(_kavri_qt6_min 6.4)

if(NOT KAVRI_QT_MAJOR)
    # A host that adds Kavri with add_subdirectory gets the Qt it already has.
    if(TARGET Qt6::Core)
        set(_kavri_major 6)
    elseif(TARGET Qt5::Core)
        set(_kavri_major 5)
    else()
        # Probe without versionless targets, so that an incomplete Qt 5 leaves
        # no Qt:: names behind to clash with Qt 6's.
        set(_kavri_saved_no_versionless "${QT_NO_CREATE_VERSIONLESS_TARGETS}")
        set(QT_NO_CREATE_VERSIONLESS_TARGETS ON)
        find_package(Qt5 ${_kavri_qt5_min} QUIET COMPONENTS ${KAVRI_QT_COMPONENTS})
        set(QT_NO_CREATE_VERSIONLESS_TARGETS "${_kavri_saved_no_versionless}")
        if(Qt5_FOUND)
            set(_kavri_major 5)
        else()
            set(_kavri_major 6)
        endif()
    endif()
elseif(KAVRI_QT_MAJOR STREQUAL "5" OR KAVRI_QT_MAJOR STREQUAL "6")
    set(_kavri_major ${KAVRI_QT_MAJOR})
else()
    message(FATAL_ERROR "KAVRI_QT_MAJOR must be 5 or 6, not '${KAVRI_QT_MAJOR}'")
endif()

set(KAVRI_QT Qt${_kavri_major})
set(KAVRI_QT_MIN_VERSION ${_kavri_qt${_kavri_major}_min})
find_package(${KAVRI_QT} ${KAVRI_QT_MIN_VERSION} REQUIRED COMPONENTS ${KAVRI_QT_COMPONENTS})

# Qt 5 keeps the names Kavri always had; Qt 6 gets a 6 in the package and
# library names and its own header folder, so both install into one prefix.
if(_kavri_major EQUAL 5)
    set(KAVRI_PACKAGE_NAME Kavri)
    set(KAVRI_INCLUDE_SUBDIR "")
    set(KAVRI_OTHER_QT Qt6)
    set(KAVRI_OTHER_PACKAGE_NAME Kavri6)
else()
    set(KAVRI_PACKAGE_NAME Kavri6)
    set(KAVRI_INCLUDE_SUBDIR kavri6)
    set(KAVRI_OTHER_QT Qt5)
    set(KAVRI_OTHER_PACKAGE_NAME Kavri)
endif()

# Nothing in the tree may rely on what this Qt already deprecates: such code
# would not build on the next major. Applies to Kavri's own targets only.
if(_kavri_major EQUAL 5)
    add_compile_definitions(QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
else()
    add_compile_definitions(QT_DISABLE_DEPRECATED_BEFORE=0x060400)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        add_compile_options(-Werror=deprecated-declarations)
    endif()
endif()

message(STATUS "Kavri: building the ${KAVRI_PACKAGE_NAME} flavour against Qt ${${KAVRI_QT}_VERSION}")

unset(_kavri_major)
unset(_kavri_qt5_min)
unset(_kavri_qt6_min)
