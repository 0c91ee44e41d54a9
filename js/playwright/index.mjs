// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// kavri/playwright: end-to-end tests of a Kavri application with
// @playwright/test. The application must call
// TestEndpoint::enableFromEnvironment() in its main().
import { test as base, expect, chromium } from '@playwright/test';

import { startKeyProxy } from './keyproxy.mjs';
import { start } from './process.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Any page of the application's own: DevTools and blank pages are targets too.
const anyAppPage = (url) => !url.startsWith('devtools://') && url !== 'about:blank' && url !== '';

function pageMatcher(page) {
    if (page === undefined)
        return anyAppPage;
    if (typeof page === 'function')
        return page;
    if (page instanceof RegExp)
        return (url) => page.test(url);
    return (url) => url === page;
}

async function until(deadline, what, attempt) {
    for (;;) {
        const found = await attempt();
        if (found)
            return found;
        if (Date.now() > deadline)
            throw new Error(`kavri/playwright: ${what}`);
        await sleep(100);
    }
}

// The server comes up with the web engine, a little after the line.
async function waitForEndpoint(endpoint, deadline) {
    return until(deadline, `nothing answered at ${endpoint}`, async () => {
        try {
            const answer = await fetch(`${endpoint}/json/version`);
            return answer.ok && await answer.json();
        } catch {
            return false;
        }
    });
}

// Qt 5.15's web engine never answers a key event over DevTools; its keys
// go through the application's test input instead.
const keysNeedTestInput = (version) => /\bQtWebEngine\/5\./.test(version['User-Agent'] ?? '');

function connect(endpoint, deadline) {
    // Without noDefaults Playwright asks for browser contexts, which QtWebEngine has not.
    return chromium.connectOverCDP(endpoint, { noDefaults: true, timeout: Math.max(1000, deadline - Date.now()) });
}

// Each view is a target of its own, and targets come in no fixed order.
function findPage(browser, page, deadline) {
    const matches = pageMatcher(page);
    return until(deadline, `no page matched ${page === undefined ? 'an application page' : String(page)}`, async () => {
        for (const context of browser.contexts()) {
            const found = context.pages().find((candidate) => matches(candidate.url()));
            if (found)
                return found;
        }
        return null;
    });
}

// Playwright from 1.64 calls Element.prototype.checkVisibility in every
// visibility check (fill, click, expect), which Chromium has from 105 on;
// Qt 5.15 has Chromium 87, Qt 6.4 102. Where it is missing, it is added to
// the worlds Playwright makes in the page for itself, as each appears, and
// not to the page's own: the application sees no change. It answers as
// Chromium's does without options: false when the element or an ancestor
// is not rendered (display: none, or inside content-visibility: hidden).
const CHECK_VISIBILITY = `(() => {
    if (typeof Element.prototype.checkVisibility === 'function')
        return;
    Object.defineProperty(Element.prototype, 'checkVisibility', {
        configurable: true, writable: true,
        value: function checkVisibility(options) {
            if (!this.isConnected)
                return false;
            for (let e = this; e; e = e.parentElement || (e.parentNode && e.parentNode.host) || null) {
                const style = getComputedStyle(e);
                if (style.display === 'none' || (e === this && style.display === 'contents'))
                    return false;
                if (e !== this && style.contentVisibility === 'hidden')
                    return false;
                if (e === this && options && (options.checkOpacity || options.opacityProperty) && style.opacity === '0')
                    return false;
                if (e === this && options && (options.checkVisibilityCSS || options.visibilityProperty)
                        && style.visibility !== 'visible')
                    return false;
            }
            return true;
        },
    });
})()`;

// Without it a Playwright before 1.64 still works: a failure here is no reason to stop.
async function completeOldChromium(page) {
    const session = await page.context().newCDPSession(page).catch(() => null);
    if (!session)
        return;
    const added = [];
    session.on('Runtime.executionContextCreated', ({ context }) => {
        if (context.auxData && context.auxData.isDefault)
            return;
        added.push(session.send('Runtime.evaluate', { expression: CHECK_VISIBILITY, contextId: context.id })
            .catch(() => {}));
    });
    // Reports the contexts there are now first, then those to come.
    await session.send('Runtime.enable').catch(() => {});
    await Promise.all(added);
}

/** Waits for the page's kavri client (window.kavri) to reach its host. */
export async function kavriReady(page, timeout) {
    await page.waitForFunction(() => typeof window.kavri === 'object' && window.kavri !== null, null, { timeout });
    await page.evaluate(() => window.kavri.ready);
}

/**
 * Starts the application, connects to it and picks its page; see index.d.ts.
 */
export async function launch(options) {
    const timeout = options.timeout ?? 30000;
    const deadline = Date.now() + timeout;
    const app = await start({ ...options, timeout });
    let browser = null;
    let proxy = null;
    try {
        const version = await waitForEndpoint(app.endpoint, deadline);
        if (app.input && keysNeedTestInput(version))
            proxy = await startKeyProxy(app.endpoint, app.input);
        browser = await connect(proxy ? proxy.endpoint : app.endpoint, deadline);
        const page = await findPage(browser, options.page, deadline);
        await completeOldChromium(page);
        const ready = options.ready === undefined ? kavriReady : options.ready;
        if (ready)
            await ready(page, Math.max(1000, deadline - Date.now()));
        return {
            endpoint: app.endpoint,
            pid: app.pid,
            browser,
            page,
            output: app.output,
            exited: app.exited,
            async close() {
                await browser.close().catch(() => {});
                if (proxy)
                    proxy.close();
                await app.stop();
            },
        };
    } catch (error) {
        if (browser)
            await browser.close().catch(() => {});
        if (proxy)
            proxy.close();
        await app.stop();
        error.message += `\n--- output of ${options.binary} ---\n${app.output()}`;
        throw error;
    }
}

/**
 * @playwright/test with the fixtures `app` (the running application) and
 * `page` (its page), set up by the option `kavriApp`.
 */
export const test = base.extend({
    kavriApp: [undefined, { option: true }],
    app: async ({ kavriApp }, use, testInfo) => {
        if (!kavriApp || !kavriApp.binary)
            throw new Error('kavri/playwright: test.use({ kavriApp: { binary: ... } }) names no binary');
        const app = await launch({ ...kavriApp, timeout: kavriApp.timeout ?? Math.max(testInfo.timeout, 30000) });
        try {
            await use(app);
        } finally {
            await app.close();
            if (testInfo.status !== testInfo.expectedStatus)
                await testInfo.attach('application output', { body: app.output(), contentType: 'text/plain' });
        }
    },
    page: async ({ app }, use) => {
        await use(app.page);
    },
});

export { expect };
