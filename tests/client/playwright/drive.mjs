// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Drives an application through kavri/playwright with whichever
// @playwright/test is installed beside it: fill, click, an assertion and,
// unless "no-keyboard" is given, keyboard input. Exits non-zero on the
// first step that fails, and says which.
// Usage: node drive.mjs <binary> [no-keyboard]
import { expect, launch } from 'kavri/playwright';

const [binary, keyboard] = process.argv.slice(2);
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
        document.body.innerHTML = '<input id="name"><button id="greet">Greet</button><p id="greeting"></p>'
            + '<p id="hidden" style="display: none">hidden</p>';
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
    if (keyboard !== 'no-keyboard') {
        await step('keyboard', async () => {
            await page.fill('#name', '');
            await page.locator('#name').pressSequentially('Qt!');
            await page.press('#name', 'Backspace');
            await expect(page.locator('#name')).toHaveValue('Qt');
        });
    }
} finally {
    await app.close();
}
process.exit(failed ? 1 : 0);
