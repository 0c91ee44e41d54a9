# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the install_consumer test; see CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/consumerbuild.cmake)
require(KAVRI_BUILD_DIR KAVRI_PACKAGE WORK_DIR CONSUMER_SOURCE_DIR CONSUMER_GENERATOR)

set(stage ${WORK_DIR}/stage)
# Fresh each run: nothing from an earlier run or another test may help.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run("install" ${CMAKE_COMMAND} --install ${KAVRI_BUILD_DIR} --prefix ${stage} ${config_args})
consumer(${KAVRI_PACKAGE} ${stage} ${CONSUMER_SOURCE_DIR} ${WORK_DIR}/consumer kavri_consumer)
