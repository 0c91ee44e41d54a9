// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The template driven as a user would drive it. Each test starts the
// application on a virtual display of its own, under openbox.
import { fileURLToPath } from 'node:url';

import { test, expect } from 'kavri/playwright';

test.use({
    kavriApp: {
        binary: process.env.KAVRI_TEMPLATE_BINARY ?? fileURLToPath(new URL('../build/kavri-template', import.meta.url)),
        display: 'own',
    },
});

test('a request is answered, sent by a click or by Enter', async ({ page }) => {
    const name = page.locator('#name');
    const greeting = page.locator('#greeting');
    await name.fill('Playwright');
    await page.click('#greet button');
    await expect(greeting).toHaveText('Hello, Playwright!');

    await name.press('Control+A');
    await name.pressSequentially('Kavri');
    await page.keyboard.press('Enter');
    await expect(greeting).toHaveText('Hello, Kavri!');
});

test('a push is shown', async ({ page }) => {
    const clock = page.locator('#clock');
    await expect(clock).toHaveText(/^\d\d:\d\d:\d\d$/);
    const first = await clock.textContent();
    await expect(clock).not.toHaveText(first);
});

test('the window maximises and restores through the window module', async ({ page }) => {
    const maximize = page.locator('#maximize');
    const width = () => page.evaluate(() => window.innerWidth);
    const normal = await width();
    const screenWidth = await page.evaluate(() => window.screen.availWidth);
    expect(normal).toBeLessThan(screenWidth);

    await maximize.click();
    await expect(maximize).toHaveAttribute('title', 'Restore');
    await expect.poll(width).toBe(screenWidth);

    await maximize.click();
    await expect(maximize).toHaveAttribute('title', 'Maximise');
    await expect.poll(width).toBe(normal);
});
