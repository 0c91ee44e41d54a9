// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The dev loop of a Kavri application, as one command. kavri_add_frontend()
// writes build/kavri-dev, which runs this with the project's settings:
//
//   node kavri-dev.mjs --url <dev URL> --web <dir> --app <binary>
//                      --build <cmake> <build dir> <target> --watch <dir> [--ignore <dir>]...
//                      -- <dev server command> [<arg>...] [--- <application argument>...]
//
// It starts the bundler's dev server in the web folder, waits until its port
// answers, and starts the application with --dev-url. When a C++ or CMake
// file under the watched folder changes, it rebuilds the target and, when
// that worked, starts the application again (a failed build leaves the one
// running). When the dev server ends it starts it again and, once its port
// answers, the application too. The loop ends when the application's window
// is closed (the application exits with 0), or on Ctrl+C; an application that
// crashed starts again with the next C++ change that builds. Each step is
// one line on standard error starting "kavri-dev: ".
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readdirSync, statSync } from "node:fs";
import { connect } from "node:net";
import { join, resolve, sep } from "node:path";

function say(line) {
    process.stderr.write(`kavri-dev: ${line}\n`);
}

function parse(argv) {
    const options = { ignore: [], serverCommand: [], appArguments: [] };
    let i = 0;
    for (; i < argv.length && argv[i] !== "--"; ++i) {
        const name = argv[i];
        if (name === "--build") {
            options.build = { cmake: argv[i + 1], dir: argv[i + 2], target: argv[i + 3] };
            i += 3;
        } else if (name === "--ignore") {
            options.ignore.push(resolve(argv[++i]));
        } else if (["--url", "--web", "--app", "--watch"].includes(name)) {
            options[name.slice(2)] = argv[++i];
        } else {
            throw new Error(`unknown option ${name}`);
        }
    }
    const rest = argv.slice(i + 1);
    const split = rest.indexOf("---");
    options.serverCommand = split < 0 ? rest : rest.slice(0, split);
    options.appArguments = split < 0 ? [] : rest.slice(split + 1);
    for (const required of ["url", "web", "app"]) {
        if (!options[required])
            throw new Error(`--${required} is required`);
    }
    if (options.serverCommand.length === 0)
        throw new Error("no dev server command after --");
    return options;
}

let options;
try {
    options = parse(process.argv.slice(2));
} catch (e) {
    say(e.message);
    process.exit(2);
}
const url = new URL(options.url);
const port = Number(url.port || (url.protocol === "https:" ? 443 : 80));
const host = url.hostname.replace(/^\[|\]$/g, "");

// Whether something accepts connections on the dev server's port now.
function answers() {
    return new Promise(done => {
        const socket = connect({ host, port });
        socket.setTimeout(1000);
        socket.once("connect", () => { socket.destroy(); done(true); });
        socket.once("error", () => done(false));
        socket.once("timeout", () => { socket.destroy(); done(false); });
    });
}

const sleep = ms => new Promise(done => setTimeout(done, ms));

let stopping = false;
let server = null;
// A dev server that keeps ending at once (its port taken, a broken config)
// is not started forever.
let quickEnds = 0;
let app = null;
let serverRuns = 0;

function kill(child) {
    if (!child || child.exitCode !== null || child.signalCode !== null)
        return Promise.resolve();
    return new Promise(done => {
        child.once("exit", () => done());
        // The dev server runs under a shell (npm, npx): its whole group goes.
        try {
            if (child.kavriGroup && process.platform !== "win32")
                process.kill(-child.pid, "SIGTERM");
            else
                child.kill("SIGTERM");
        } catch {
            done();
        }
        setTimeout(() => { try { child.kill("SIGKILL"); } catch { /* gone */ } }, 5000).unref();
    });
}

async function stop(code) {
    if (stopping)
        return;
    stopping = true;
    await kill(app);
    await kill(server);
    say("stopped");
    process.exit(code);
}

async function startServer() {
    const run = ++serverRuns;
    const [program, ...args] = options.serverCommand;
    say(`starting the dev server: ${options.serverCommand.join(" ")}`);
    server = spawn(program, args, {
        cwd: options.web, stdio: ["ignore", "inherit", "inherit"],
        shell: process.platform === "win32", detached: process.platform !== "win32",
    });
    server.kavriGroup = process.platform !== "win32";
    say(`dev server process ${server.pid}`);
    server.once("error", e => say(`the dev server did not start: ${e.message}`));
    const started = Date.now();
    server.once("exit", () => {
        if (stopping || run !== serverRuns)
            return;
        quickEnds = Date.now() - started < 5000 ? quickEnds + 1 : 0;
        if (quickEnds >= 3) {
            say("the dev server ended three times right after starting: stopping");
            stop(1);
            return;
        }
        say("the dev server ended: starting it again");
        restartAll();
    });
    for (let waited = 0; waited < 120000; waited += 200) {
        if (stopping || run !== serverRuns)
            return false;
        if (await answers()) {
            say(`dev server ready at ${url.href}`);
            return true;
        }
        await sleep(200);
    }
    say(`the dev server did not answer on ${host}:${port} within 120 s`);
    await stop(1);
    return false;
}

let appRuns = 0;
function startApp() {
    const run = ++appRuns;
    app = spawn(options.app, [`--dev-url=${url.href}`, ...options.appArguments], { stdio: "inherit" });
    say(`application started (process ${app.pid}): ${options.app} --dev-url=${url.href}`);
    app.once("error", e => {
        say(`the application did not start: ${e.message}`);
        stop(1);
    });
    app.once("exit", (code, signal) => {
        // A restart of ours is not the end; the application closing by itself is.
        if (stopping || run !== appRuns)
            return;
        app = null;
        if (code === 0) {
            say("the application ended: stopping");
            stop(0);
        } else {
            // A crash while developing: the fix is the next C++ change.
            say(`the application ended (${signal || "exit code " + code}): `
                + "it starts again after the next C++ change that builds");
        }
    });
}

async function restartApp() {
    const old = app;
    ++appRuns; // its exit is ours, not the user's
    await kill(old);
    if (!stopping)
        startApp();
}

let restarting = false;
async function restartAll() {
    if (restarting)
        return;
    restarting = true;
    ++appRuns;
    await kill(app);
    await sleep(500);
    if (!stopping && await startServer())
        startApp();
    restarting = false;
}

// The C++ side: sources, headers, CMake files, by their modification times.
const watched = /\.(c|cc|cpp|cxx|h|hh|hpp|hxx|ui|qrc|cmake)$|^CMakeLists\.txt$/;
function snapshot(dir, into = new Map()) {
    let entries;
    try {
        entries = readdirSync(dir, { withFileTypes: true });
    } catch {
        return into;
    }
    for (const entry of entries) {
        const path = join(dir, entry.name);
        if (entry.isDirectory()) {
            if (entry.name === "node_modules" || entry.name.startsWith(".")
                || options.ignore.some(ignored => path === ignored || path.startsWith(ignored + sep)))
                continue;
            snapshot(path, into);
        } else if (watched.test(entry.name)) {
            try {
                into.set(path, statSync(path).mtimeMs);
            } catch { /* gone meanwhile */ }
        }
    }
    return into;
}

function changed(before, after) {
    if (before.size !== after.size)
        return true;
    for (const [path, time] of after) {
        if (before.get(path) !== time)
            return true;
    }
    return false;
}

async function watchSources() {
    const root = resolve(options.watch);
    let files = snapshot(root);
    for (;;) {
        await sleep(700);
        if (stopping)
            return;
        const now = snapshot(root);
        if (!changed(files, now))
            continue;
        files = now;
        say(`C++ changed: building ${options.build.target}`);
        const build = spawnSync(options.build.cmake, ["--build", options.build.dir, "--target", options.build.target],
                                { stdio: "inherit" });
        // Changes made while it built count for the next round.
        files = snapshot(root);
        if (build.status !== 0) {
            say("the build failed: the application keeps running; fix it and save again");
            continue;
        }
        say("built: starting the application again");
        await restartApp();
    }
}

process.on("SIGINT", () => stop(0));
process.on("SIGTERM", () => stop(0));

if (!existsSync(options.app))
    say(`${options.app} is not built yet: build it first (cmake --build)`);
if (await startServer()) {
    startApp();
    if (options.build && options.watch)
        watchSources();
}
