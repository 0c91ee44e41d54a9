// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The page's calls of the host's command modules. Plain JavaScript, checked
// by tsc against the declarations the build writes from the commands
// themselves (kavri_generate_types), so a call that does not match the C++
// fails the showcase's tests.
'use strict';

/**
 * Counts the words of text on a host thread.
 * @param {string} text
 * @returns {Promise<kavri.commands.WordCount>}
 */
function countWords(text) {
    return kavri.request('words', 'count', { text: text });
}

/**
 * Asks each desktop service once, as far as this desktop offers it: a
 * notification (or why there is none), the tray, and this start's arguments.
 * @returns {Promise<{ notified: string, tooLong: string | undefined, tray: string, start: kavri.commands.InstanceStart }>}
 */
async function useDesktopServices() {
    let notified;
    try {
        const id = await kavri.request('notification', 'show', { title: 'Kavri showcase', body: 'The tour is on its way' });
        await kavri.request('notification', 'close', { id: id });
        notified = `notification ${id}`;
    } catch (error) {
        if (!(error instanceof kavri.KavriError) || error.code !== 'EUNAVAILABLE')
            throw error;
        notified = error.message;
    }
    const tooLong = (await refusal(kavri.request('notification', 'show', ['x'.repeat(300)]))).code;
    let tray;
    if (await kavri.request('tray', 'available')) {
        await kavri.request('tray', 'setMenu', { items: [{ id: 'open', label: 'Open' }, { kind: 'separator' }] });
        await kavri.request('tray', 'show', { tooltip: 'Kavri showcase' });
        await kavri.request('tray', 'hide');
        tray = 'tray icon shown and hidden';
    } else {
        tray = (await refusal(kavri.request('tray', 'show', {}))).message;
    }
    const start = await kavri.request('instance', 'start');
    return { notified: notified, tooLong: tooLong, tray: tray, start: start };
}

/**
 * @param {Promise<unknown>} promise
 * @returns {Promise<kavri.KavriError>}
 */
function refusal(promise) {
    return promise.then(() => { throw new Error('answered instead of refusing'); }, (error) => error);
}

/**
 * How the words module refuses: a length it checks itself, failed with a
 * code, and data of the wrong type, which Kavri refuses before the command
 * runs.
 * @returns {Promise<{ code: string | undefined, badData: string }>}
 */
async function countWordsRefusals() {
    const tooLong = await refusal(kavri.request('words', 'count', ['x'.repeat(100001)]));
    // Past the types on purpose: the host checks what arrives all the same.
    const wrong = await refusal(kavri.request('words', 'count', /** @type {any} */ ({ text: 5 })));
    return { code: tooLong.code, badData: wrong.message };
}
