// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A test runner killed outright must not leave the application, its web
// engine or its display behind: kavri/playwright's process start, driven by
// a runner that this script then kills with SIGKILL.
//   node runnerdeath.mjs <kavri package dir> <application>
import { spawn } from 'node:child_process';
import { pathToFileURL } from 'node:url';

const [packageDir, binary, role] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

if (role === 'runner') {
    const { start } = await import(pathToFileURL(`${packageDir}/playwright/process.mjs`));
    const app = await start({ binary, display: 'own', windowManager: true });
    const answered = await fetch(`${app.endpoint}/json/version`).then((r) => r.ok, () => false);
    console.log(JSON.stringify({ group: app.pid, endpoint: app.endpoint, answered }));
    await new Promise(() => {});  // until killed
}

const alive = (group) => {
    try {
        process.kill(-group, 0);
        return true;
    } catch {
        return false;
    }
};

const runner = spawn(process.execPath, [process.argv[1], packageDir, binary, 'runner'], { stdio: ['ignore', 'pipe', 'inherit'] });
let line = '';
const started = await new Promise((resolve, reject) => {
    runner.stdout.on('data', (chunk) => {
        line += chunk;
        if (line.includes('\n'))
            resolve(JSON.parse(line));
    });
    runner.on('exit', (code) => reject(new Error(`the runner ended (${code}) before the application started`)));
    setTimeout(() => reject(new Error('the application did not start within 60 s')), 60000).unref();
});
// The endpoint is there for a while, so that a broken teardown cannot pass by chance.
for (let poll = 0; poll < 100 && !started.answered; ++poll) {
    await sleep(100);
    started.answered = await fetch(`${started.endpoint}/json/version`).then((r) => r.ok, () => false);
}
if (!started.answered)
    throw new Error(`nothing answered at ${started.endpoint}`);
await sleep(1000);
if (!alive(started.group))
    throw new Error('the application ended before its runner');

runner.kill('SIGKILL');
for (let waited = 0; alive(started.group); waited += 100) {
    if (waited > 30000) {
        process.kill(-started.group, 'SIGKILL');
        throw new Error(`the application's process group ${started.group} outlived its runner by 30 s`);
    }
    await sleep(100);
}
console.log(`the application's process group ${started.group} ended with its runner`);
