// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Plain JavaScript, yet type-checked at build time (see CMakeLists.txt):
// kavri.request() is typed by the declarations written from the host's
// commands, so a wrong event, argument or use of the answer fails the build.
"use strict";

/** @param {string} id */
const byId = id => /** @type {HTMLElement} */ (document.getElementById(id));

// Title bar: the host's WindowModule, registered as "window".
const maximize = byId("maximize");
byId("minimize").onclick = () => kavri.request("window", "minimize");
maximize.onclick = () => kavri.request("window", "toggle-maximize");
byId("close").onclick = () => kavri.request("window", "close");
/** @param {kavri.WindowState} state */
// The button's name, for a screen reader too, says what it will do.
const showState = state => {
    maximize.title = state.maximized ? "Restore" : "Maximise";
    maximize.setAttribute("aria-label", maximize.title);
};
kavri.request("window", "state").then(state => showState(/** @type {kavri.WindowState} */ (state)));
kavri.on("state", data => showState(/** @type {kavri.WindowState} */ (data)), {module: "window"});

// The application's module: a typed command, and a push.
const greeting = byId("greeting");
const nameField = /** @type {HTMLInputElement} */ (byId("name"));
byId("greet").onsubmit = event => {
    event.preventDefault();
    kavri.request("app", "greet", {name: nameField.value})
        .then(answer => { greeting.textContent = answer.text; greeting.title = "visit " + answer.visits; })
        .catch(e => { greeting.textContent = (e.code === "EMPTY_NAME" ? "Type a name first: " : "Error: ") + e.message; });
};
kavri.on("clock", time => { byId("clock").textContent = String(time); }, {module: "app"});

// Started with --self-test, the page checks the paths above and reports.
async function selfTest() {
    /**
     * @template T
     * @param {number} ms @param {Promise<T>} promise @param {string} what
     * @returns {Promise<T>}
     */
    const within = (ms, promise, what) => Promise.race([promise, new Promise((_, reject) =>
        setTimeout(() => reject(new Error("no " + what + " within " + ms + " ms")), ms))]);
    try {
        const push = within(5000, new Promise(resolve => {
            const off = kavri.on("clock", time => { off(); resolve(time); }, {module: "app"});
        }), "clock push");
        const answer = await kavri.request("app", "greet", ["template"], {timeout: 5000});
        if (answer.text !== "Hello, template!" || answer.visits !== 1)
            throw new Error("greet answered " + JSON.stringify(answer));
        const code = await kavri.request("app", "greet", {name: ""}).then(() => "none", e => e.code);
        if (code !== "EMPTY_NAME")
            throw new Error("greet without a name failed with the code " + code);
        const state = /** @type {kavri.WindowState} */ (await kavri.request("window", "state"));
        if (typeof state.maximized !== "boolean")
            throw new Error("window state " + JSON.stringify(state));
        // Served by kavri://app/, the page keeps the scheme's policy.
        if (location.protocol === "kavri:" && !document.querySelector('meta[http-equiv="Content-Security-Policy"]'))
            throw new Error("no Content-Security-Policy in the page");
        const time = await push;
        await kavri.request("self-test", "done", {passed: true, detail: answer.text + " at " + time + " in " + location.origin});
    } catch (e) {
        await kavri.request("self-test", "done", {passed: false, detail: String(e instanceof Error ? e.message : e)});
    }
}
if (new URLSearchParams(location.search).has("self-test"))
    selfTest();
