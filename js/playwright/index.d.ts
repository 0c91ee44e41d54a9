// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Types of kavri/playwright.
import type { Browser, Page, TestType, PlaywrightTestArgs, PlaywrightTestOptions,
    PlaywrightWorkerArgs, PlaywrightWorkerOptions } from '@playwright/test';

export { expect } from '@playwright/test';

/** How to start the application and which of its pages to drive. */
export interface KavriAppOptions {
    /** The application's executable; its main() calls TestEndpoint::enableFromEnvironment(). */
    binary: string;
    /** Its arguments. */
    args?: string[];
    /** Variables added to the runner's environment. */
    env?: Record<string, string>;
    /** Its working directory; the runner's by default. */
    cwd?: string;
    /**
     * "own": a virtual display of its own (Xvfb); "inherit": the runner's
     * DISPLAY; "auto" (default): its own when the runner has none.
     */
    display?: 'auto' | 'own' | 'inherit';
    /** With a display of its own, run openbox on it (default true): maximising needs a window manager. */
    windowManager?: boolean;
    /** Xvfb's screen, default "1280x1024x24". */
    screen?: string;
    /**
     * The page to drive, by URL: equal to a string, matching a RegExp, or
     * accepted by a function. Default: the first page that is neither
     * DevTools nor blank.
     */
    page?: string | RegExp | ((url: string) => boolean);
    /**
     * Waits until the page can be driven; default: kavriReady. false waits
     * for nothing (a page without the classic window.kavri).
     */
    ready?: false | ((page: Page, timeout: number) => Promise<void>);
    /** Milliseconds for start, connection, page and ready together; default 30000. */
    timeout?: number;
}

/** A running application, connected. */
export interface KavriApp {
    /** The application's DevTools endpoint, http://127.0.0.1:PORT (on Qt 5 the browser is connected through one of the fixture's that passes keys to the application's test input). */
    readonly endpoint: string;
    /** The process group of the application and its display. */
    readonly pid: number;
    /** The connection to the application's web engine. */
    readonly browser: Browser;
    /** The page chosen by KavriAppOptions.page. */
    readonly page: Page;
    /** The application's output so far (its last MiB). */
    output(): string;
    /** Resolves with the exit code or signal once the application ended. */
    readonly exited: Promise<number | string | null>;
    /** Disconnects, closes the application's standard input and, once it quit or after 15 s, kills what is left of its group. */
    close(): Promise<void>;
}

/** Starts, connects and picks the page, as the fixture does, for use without @playwright/test's runner. */
export function launch(options: KavriAppOptions): Promise<KavriApp>;

/** Resolves once window.kavri exists and kavri.ready has resolved; rejects as kavri.ready does. */
export function kavriReady(page: Page, timeout: number): Promise<void>;

/** @playwright/test with `app` and `page` fixtures for the application set by the option `kavriApp`. */
export const test: TestType<
    PlaywrightTestArgs & PlaywrightTestOptions & { kavriApp: KavriAppOptions | undefined; app: KavriApp },
    PlaywrightWorkerArgs & PlaywrightWorkerOptions>;
