// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
import { defineConfig } from '@playwright/test';

export default defineConfig({
    testDir: '.',
    // Each test starts the application on a display of its own.
    workers: 1,
    timeout: 60000,
    expect: { timeout: 10000 },
    reporter: 'list',
});
