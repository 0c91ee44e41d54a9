// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Starting and stopping the application for kavri/playwright; plain Node.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const supervisor = fileURLToPath(new URL('./supervisor.mjs', import.meta.url));
const endpointLine = /^kavri: test endpoint (http:\/\/127\.0\.0\.1:\d+)\r?\n/m;
// Written before the endpoint's line by a Kavri built with Qt 5.
const inputLine = /^kavri: test input (.+?)\r?\n/m;
const kept = 1 << 20;  // the last MiB of output is enough to see what went wrong

// Every group still running when the runner exits is killed with it.
const running = new Set();
process.on('exit', () => {
    for (const group of running) {
        try { process.kill(-group, 'SIGKILL'); } catch { /* gone */ }
    }
});

/**
 * Starts options.binary with the test endpoint and resolves once it named
 * the endpoint: { endpoint, input, pid, output(), exited, stop() }; input is
 * the path of its test input, where it has one.
 */
export function start(options) {
    const {
        binary, args = [], env = {}, cwd, display = 'auto', windowManager = true,
        screen = '1280x1024x24', timeout = 30000,
    } = options;
    if (!binary)
        throw new Error('kavri/playwright: no binary to start');
    const child = spawn(process.execPath, [supervisor, JSON.stringify({ binary, args, cwd, display, windowManager, screen })], {
        // A group of its own: the application, its web engine processes and
        // the display are stopped together.
        detached: true,
        stdio: ['pipe', 'pipe', 'pipe'],
        env: { ...process.env, ...env, KAVRI_TEST_ENDPOINT: '1', KAVRI_EXIT_ON_STDIN_CLOSE: '1' },
    });
    running.add(child.pid);
    child.stdin.on('error', () => {});
    let output = '';
    let errors = '';
    const keep = (text) => { output = (output + text).slice(-kept); };
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
        running.delete(child.pid);
        resolve(signal || code);
    }));

    const killGroup = () => {
        try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    };
    const stop = async () => {
        child.stdin.end();
        const timer = setTimeout(killGroup, 15000);
        await exited;
        clearTimeout(timer);
        // The web engine's helpers and the display may outlive the supervisor.
        killGroup();
    };

    return new Promise((resolve, reject) => {
        const fail = (message) => {
            clearTimeout(timer);
            stop().then(() => reject(new Error(`${message}\n--- output of ${binary} ---\n${output}`)));
        };
        const timer = setTimeout(() => fail(`${binary} named no test endpoint within ${timeout} ms`
            + ' (does its main() call TestEndpoint::enableFromEnvironment()?)'), timeout);
        child.stdout.on('data', (chunk) => keep(chunk.toString()));
        child.stderr.on('data', (chunk) => {
            const text = chunk.toString();
            keep(text);
            if (errors === null)
                return;
            errors += text;
            const found = endpointLine.exec(errors);
            if (found) {
                const input = inputLine.exec(errors);
                errors = null;
                clearTimeout(timer);
                resolve({ endpoint: found[1], input: input ? input[1] : null, pid: child.pid, output: () => output, exited, stop });
            }
        });
        child.on('exit', () => {
            if (errors !== null)
                fail(`${binary} ended before it named a test endpoint (does its main() call TestEndpoint::enableFromEnvironment()?)`);
        });
    });
}
