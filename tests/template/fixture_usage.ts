// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Compiled, not run, by template_e2e where tsc is installed: the types of
// kavri/playwright against the installed @playwright/test.
import { test, expect, launch, kavriReady, type KavriApp } from 'kavri/playwright';

test.use({ kavriApp: { binary: '/app', args: ['--x'], display: 'own', page: /index\.html$/, ready: false } });
test.use({ kavriApp: { binary: '/app', page: (url: string) => url.startsWith('qrc:'), ready: kavriReady } });
// @ts-expect-error: a display is "auto", "own" or "inherit"
test.use({ kavriApp: { binary: '/app', display: 'mine' } });
// @ts-expect-error: the binary is required
test.use({ kavriApp: { args: [] } });

test('fixtures', async ({ app, page }) => {
    const endpoint: string = app.endpoint;
    const output: string = app.output();
    await expect(page.locator('#greeting')).toHaveText(endpoint + output);
    await app.browser.version();
});

async function standalone(): Promise<void> {
    const app: KavriApp = await launch({ binary: '/app', timeout: 1000 });
    await app.page.click('button');
    const ended: number | string | null = await app.exited;
    void ended;
    await app.close();
}
void standalone;
