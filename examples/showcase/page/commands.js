// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The page's calls of the host's command modules. Plain JavaScript, checked
// by tsc against the declarations the build writes from the commands
// themselves (kavri_generate_types), so a call that does not match the C++
// fails the showcase's tests.
'use strict';

/**
 * Asks the slow module for ms milliseconds of work on a host thread.
 * @param {number} ms
 * @returns {Promise<kavri.commands.Work>}
 */
function slowWork(ms) {
    return kavri.request('slow', 'work', { ms: ms });
}

/**
 * @param {Promise<unknown>} promise
 * @returns {Promise<kavri.KavriError>}
 */
function refusal(promise) {
    return promise.then(() => { throw new Error('answered instead of refusing'); }, (error) => error);
}

/**
 * How the slow module refuses: a range it checks itself, failed with a code,
 * and data of the wrong type, which Kavri refuses before the command runs.
 * @returns {Promise<{ code: string | undefined, badData: string }>}
 */
async function slowWorkRefusals() {
    const range = await refusal(kavri.request('slow', 'work', [20000]));
    // Past the types on purpose: the host checks what arrives all the same.
    const wrong = await refusal(kavri.request('slow', 'work', /** @type {any} */ ({ ms: 'soon' })));
    return { code: range.code, badData: wrong.message };
}
