// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// node devcheck.mjs <program> [args...]: starts the Vite dev server of the
// project this file is copied into, on a free port, runs the program with
// --dev-url pointing at it, and exits with the program's code.
import { createServer as createNetServer } from "node:net";
import { spawn } from "node:child_process";
import { createServer } from "vite";

const port = await new Promise((resolve, reject) => {
    const probe = createNetServer().once("error", reject).listen(0, "127.0.0.1", () => {
        const { port } = probe.address();
        probe.close(() => resolve(port));
    });
});
const server = await createServer({ server: { host: "127.0.0.1", port, strictPort: true }, logLevel: "warn" });
await server.listen();
const url = `http://127.0.0.1:${port}/`;
const [program, ...args] = process.argv.slice(2);
const child = spawn(program, [`--dev-url=${url}`, ...args], { stdio: "inherit" });
const code = await new Promise(resolve => {
    child.on("exit", exitCode => resolve(exitCode ?? 1));
    child.on("error", () => resolve(1));
});
await server.close();
process.exit(code);
