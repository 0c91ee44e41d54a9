// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Runs one application for kavri/playwright, with its own X display and
// window manager when asked, and takes all of it down when the runner's
// pipe on standard input closes, however the runner ended.
//   node supervisor.mjs '<json: {binary, args, display, windowManager, screen}>'
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const config = JSON.parse(process.argv[2]);
// The runner may be gone: nothing written to it may end this process early.
process.stdout.on('error', () => {});
process.stderr.on('error', () => {});
const say = (line) => process.stderr.write(`kavri/playwright: ${line}\n`);

const helpers = [];
let app = null;
let ending = false;

function end(code) {
    for (const helper of helpers.reverse()) {
        try { helper.kill('SIGTERM'); } catch { /* gone already */ }
    }
    process.exit(code);
}

// The runner is gone or done: the application gets the end of its own
// input, and a while to quit on it.
function stop() {
    if (ending)
        return;
    ending = true;
    if (!app)
        end(1);
    app.stdin.end();
    setTimeout(() => { try { app.kill('SIGKILL'); } catch { /* gone */ } }, 10000).unref();
}
process.stdin.on('end', stop);
process.stdin.on('error', stop);
process.stdin.resume();
process.on('SIGTERM', stop);
process.on('SIGINT', stop);

function startServer() {
    return new Promise((resolve, reject) => {
        // -displayfd: the server picks a free display and names it on fd 3.
        const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', config.screen, '-nolisten', 'tcp'],
            { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
        helpers.push(server);
        let named = '';
        let errors = '';
        server.stderr.on('data', (chunk) => { errors += chunk; });
        server.stdio[3].on('data', (chunk) => {
            named += chunk;
            if (named.includes('\n'))
                resolve(`:${named.trim()}`);
        });
        server.on('error', (error) => reject(new Error(`cannot start Xvfb: ${error.message}`)));
        server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before naming its display:\n${errors}`)));
    });
}

function startWindowManager(display) {
    return new Promise((resolve, reject) => {
        const marks = mkdtempSync(join(tmpdir(), 'kavri-openbox-'));
        const mark = join(marks, 'started');
        const args = ['--sm-disable', '--startup', `touch ${mark}`];
        // The packaged configuration, not the user's own.
        if (existsSync('/etc/xdg/openbox/rc.xml'))
            args.unshift('--config-file', '/etc/xdg/openbox/rc.xml');
        const manager = spawn('openbox', args, { stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
        helpers.push(manager);
        const done = (error) => {
            clearInterval(poll);
            rmSync(marks, { recursive: true, force: true });
            if (error) reject(error); else resolve();
        };
        const poll = setInterval(() => { if (existsSync(mark)) done(); }, 50);
        manager.on('error', (error) => done(new Error(`cannot start openbox: ${error.message}`)));
        manager.on('exit', (code) => done(new Error(`openbox ended (${code}) before it started`)));
        setTimeout(() => done(new Error('openbox did not start within 15 s')), 15000).unref();
    });
}

try {
    const env = { ...process.env };
    if (config.display === 'own' || (config.display === 'auto' && !env.DISPLAY)) {
        env.DISPLAY = await startServer();
        if (config.windowManager)
            await startWindowManager(env.DISPLAY);
    }
    if (ending)
        end(1);
    app = spawn(config.binary, config.args, { stdio: ['pipe', 'inherit', 'inherit'], env, cwd: config.cwd });
    app.stdin.on('error', () => {});
    app.on('error', (error) => { say(`cannot start ${config.binary}: ${error.message}`); end(1); });
    app.on('exit', (code, signal) => {
        if (!ending)
            say(`${config.binary} ended (${signal || code})`);
        end(code ?? 1);
    });
} catch (error) {
    say(error.message);
    end(1);
}
