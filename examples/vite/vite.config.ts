// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
import { defineConfig } from "vite";

// The defaults fit kavri://app/: base "/" (the scheme serves the bundle at
// its root) and Vite's browser targets, which include Qt 5's Chromium 87.
export default defineConfig({
    server: {
        // The application is started with --dev-url=http://localhost:5173/.
        port: 5173,
        strictPort: true,
    },
});
