# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# cmake -P script behind the page_client_rules test: the generator of
# kavri.js and kavri.d.ts (src/pagescript/pageclient.cmake) makes from the
# sources in SOURCE_DIR what the build made (BUILT_DIR), and stops on each
# change below that would let the forms drift apart, saying why.
foreach(var SOURCE_DIR BUILT_DIR GENERATOR WORK_DIR)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(modules titlebar.mjs kavri.mjs)

# generate(<name> <file> <find> <replace> <expected message, empty: success>)
function(generate name file find replace expected)
    set(dir ${WORK_DIR}/${name})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir}/js/playwright ${dir}/out)
    file(COPY ${SOURCE_DIR}/kavri.mjs ${SOURCE_DIR}/titlebar.mjs ${SOURCE_DIR}/kavri.d.mts DESTINATION ${dir}/js)
    file(WRITE ${dir}/js/playwright/index.mjs "")
    file(WRITE ${dir}/package.json.in "{}\n")
    if(file)
        file(READ ${dir}/js/${file} text)
        string(FIND "${text}" "${find}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${name}: ${file} has no '${find}' to change")
        endif()
        string(REPLACE "${find}" "${replace}" text "${text}")
        file(WRITE ${dir}/js/${file} "${text}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${dir}/js -DOUTPUT_DIR=${dir}/out
            "-DMODULES=${modules}" -DDECLARATIONS=kavri.d.mts -DPACKAGE_JSON=${dir}/package.json.in
            -DVERSION=1.0 -DPLAYWRIGHT_FILES=index.mjs -P ${GENERATOR}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${name}: the generator failed:\n${output}")
        endif()
        foreach(made kavri.js kavri.d.ts)
            file(READ ${dir}/out/${made} ours)
            file(READ ${BUILT_DIR}/${made} built)
            if(NOT ours STREQUAL built)
                message(FATAL_ERROR "${name}: ${made} differs from the build's")
            endif()
        endforeach()
    else()
        string(FIND "${output}" "${expected}" found)
        if(result EQUAL 0 OR found EQUAL -1)
            message(FATAL_ERROR "${name}: expected the generator to stop with '${expected}', got (${result}):\n${output}")
        endif()
    endif()
    message(STATUS "${name}: ok")
endfunction()

generate(as-built "" "" "" "")
generate(export-not-declared kavri.mjs "export default kavri;" "export function extra() {}\nexport default kavri;"
         "drifted apart")
generate(declared-not-exported kavri.d.mts "export function systemEvent("
         "export function extra(): void;\nexport function systemEvent(" "drifted apart")
generate(default-object-short kavri.d.mts "    readonly titleBar: typeof titleBar;\n" "" "drifted apart")
generate(default-import kavri.mjs "import { startTitleBar } from './titlebar.mjs';"
         "import startTitleBar from './titlebar.mjs';" "only import { names } from './module.mjs'")
generate(import-of-a-later-module titlebar.mjs "function visible(rect) {"
         "import { request } from './kavri.mjs';\nfunction visible(rect) {" "imports a module that MODULES does not list")
generate(re-export kavri.mjs "export default kavri;" "export * from './titlebar.mjs';\nexport default kavri;"
         "only exported declarations")
generate(no-default kavri.mjs "export default kavri;" "" "has no export default")
generate(statement-in-declarations kavri.d.mts "export interface RequestOptions {"
         "declare function hidden(): void;\nexport interface RequestOptions {" "not a top-level statement")
