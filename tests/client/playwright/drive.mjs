// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Drives an application through kavri/playwright with whichever
// @playwright/test is installed beside it: fill, click, assertions, and
// typing and editing keys in an input and a textarea. Exits non-zero on
// the first step that fails, and says which.
// Usage: node drive.mjs <binary>
import { expect, launch } from 'kavri/playwright';

const [binary] = process.argv.slice(2);
const app = await launch({ binary, display: 'own', windowManager: process.env.KAVRI_NO_OPENBOX !== '1' });
const page = app.page;
page.setDefaultTimeout(10000);
let failed = false;
async function step(name, action) {
    try {
        await action();
        console.log(`ok: ${name}`);
    } catch (error) {
        failed = true;
        console.log(`FAILED: ${name}: ${error.message.split('\n')[0]}`);
    }
}
try {
    await page.evaluate(() => {
        document.body.innerHTML = '<input id="name"><textarea id="notes"></textarea><button id="greet">Greet</button>'
            + '<p id="greeting"></p><p id="hidden" style="display: none">hidden</p>';
        window.keysSeen = [];
        addEventListener('keydown', (event) => window.keysSeen.push(`${event.key}/${event.code}`), true);
        document.getElementById('greet').addEventListener('click', () => {
            document.getElementById('greeting').textContent = 'Hello, ' + document.getElementById('name').value + '!';
        });
    });
    await step('fill', () => page.fill('#name', 'Playwright'));
    await step('click', () => page.click('#greet'));
    await step('text', () => expect(page.locator('#greeting')).toHaveText('Hello, Playwright!'));
    await step('visibility', async () => {
        await expect(page.locator('#greeting')).toBeVisible();
        await expect(page.locator('#hidden')).toBeHidden();
    });
    await step('the global kavri', async () => expect(await page.evaluate(() => typeof kavri)).toBe('object'));
    {
        const name = page.locator('#name');
        const notes = page.locator('#notes');
        const focused = () => page.evaluate(() => document.activeElement.id);
        await step('typing and editing keys in an input', async () => {
            await page.fill('#name', '');
            await name.pressSequentially('Qt!');
            await page.keyboard.press('ArrowLeft');
            await page.keyboard.press('Backspace');
            await expect(name).toHaveValue('Q!');
            await page.keyboard.type('t5');
            await page.press('#name', 'Backspace');
            await expect(name).toHaveValue('Qt!');
        });
        await step('Control+A selects what typing replaces', async () => {
            await page.press('#name', 'Control+A');
            await page.keyboard.type('Kavri');
            await expect(name).toHaveValue('Kavri');
        });
        await step('Tab and Shift+Tab move the focus', async () => {
            await name.focus();
            await page.keyboard.press('Tab');
            expect(await focused()).toBe('notes');
            await page.keyboard.press('Shift+Tab');
            expect(await focused()).toBe('name');
        });
        await step('Enter and typing in a textarea', async () => {
            await notes.type('one');
            await page.keyboard.press('Enter');
            await page.keyboard.type('two');
            await expect(notes).toHaveValue('one\ntwo');
            await notes.fill('filled');
            await expect(notes).toHaveValue('filled');
        });
        await step('the page sees each key with its key and code', async () => {
            const keys = await page.evaluate(() => window.keysSeen.join(' '));
            for (const seen of ['Q/KeyQ', 'ArrowLeft/ArrowLeft', 'Backspace/Backspace', 'Control/ControlLeft', 'a/KeyA',
                'Tab/Tab', 'Shift/ShiftLeft', 'Enter/Enter'])
                expect(keys.split(' ')).toContain(seen);
        });
    }
} finally {
    await app.close();
}
process.exit(failed ? 1 : 0);
