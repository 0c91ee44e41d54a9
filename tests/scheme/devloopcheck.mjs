// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// node devloopcheck.mjs <kavri-dev> <a C++ file of the project>: runs the
// dev loop and checks, from what it and the application say, that the page
// comes from the dev server, that a C++ change rebuilds and restarts the
// application, that a dev server that ends comes back with the application,
// that a crashed application starts again with the next change, and that
// Ctrl+C ends the loop and the dev server.
import { spawn } from "node:child_process";
import { appendFileSync } from "node:fs";
import { connect } from "node:net";

const [loopCommand, source] = process.argv.slice(2);
const loop = spawn(loopCommand, [], { stdio: ["ignore", "pipe", "pipe"], detached: true });
let text = "";
const waiters = [];
for (const stream of [loop.stdout, loop.stderr]) {
    stream.setEncoding("utf8");
    stream.on("data", chunk => {
        text += chunk;
        process.stderr.write(chunk);
        for (const waiter of [...waiters])
            waiter();
    });
}
const ended = new Promise(resolve => loop.once("exit", code => resolve(code)));

function count(pattern) {
    return (text.match(new RegExp(pattern, "g")) || []).length;
}

// Resolves once pattern has been said at least times times.
function until(pattern, times, what, ms = 120000) {
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => fail(`no ${what} within ${ms / 1000} s`), ms);
        function fail(why) { reject(new Error(why)); }
        function check() {
            if (count(pattern) >= times) {
                clearTimeout(timer);
                waiters.splice(waiters.indexOf(check), 1);
                resolve();
            }
        }
        waiters.push(check);
        check();
    });
}

function last(pattern) {
    const all = [...text.matchAll(new RegExp(pattern, "g"))];
    return all.length ? all[all.length - 1][1] : null;
}

try {
    await until("dev server ready at http://127\\.0\\.0\\.1", 1, "dev server");
    await until("page loaded from http://127\\.0\\.0\\.1:\\d+", 1, "page from the dev server");

    appendFileSync(source, "\n// changed\n");
    await until("C\\+\\+ changed: building", 1, "rebuild");
    await until("built: starting the application again", 1, "restart after the build");
    await until("page loaded from http://127\\.0\\.0\\.1:\\d+", 2, "page after the restart");

    process.kill(-Number(last("dev server process (\\d+)")), "SIGTERM");
    await until("the dev server ended: starting it again", 1, "dev server restart");
    await until("dev server ready at", 2, "dev server back");
    await until("page loaded from http://127\\.0\\.0\\.1:\\d+", 3, "page after the dev server came back");

    // The application crashes: the loop waits for the fix, then goes on.
    process.kill(Number(last("application started \\(process (\\d+)\\)")), "SIGKILL");
    await until("the application ended \\(SIGKILL\\): it starts again after the next C\\+\\+ change", 1, "crash noticed");
    appendFileSync(source, "// fixed\n");
    await until("built: starting the application again", 2, "restart after the fix");
    await until("page loaded from http://127\\.0\\.0\\.1:\\d+", 4, "page after the fix");

    // Ctrl+C: the loop ends, application and dev server with it.
    loop.kill("SIGINT");
    const code = await Promise.race([ended, new Promise(resolve => setTimeout(() => resolve("running"), 30000))]);
    if (code === "running")
        throw new Error("the loop did not end on Ctrl+C");
    if (!text.includes("kavri-dev: stopped"))
        throw new Error("the loop ended without stopping the dev server");
    const served = new URL(last("dev server ready at (\\S+)"));
    const open = await new Promise(resolve => {
        const socket = connect({ host: served.hostname, port: Number(served.port) });
        socket.once("connect", () => { socket.destroy(); resolve(true); });
        socket.once("error", () => resolve(false));
    });
    if (open)
        throw new Error("the dev server still answers after the loop ended");
    console.log("dev loop check passed");
    process.exit(0);
} catch (e) {
    console.error(`dev loop check FAILED: ${e.message}`);
    try { process.kill(-loop.pid, "SIGKILL"); } catch { /* gone */ }
    process.exit(1);
}
