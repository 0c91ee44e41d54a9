// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
"use strict";

// Title bar: the host's WindowModule, registered as "window".
const maximize = document.getElementById("maximize");
document.getElementById("minimize").onclick = () => kavri.request("window", "minimize");
maximize.onclick = () => kavri.request("window", "toggle-maximize");
document.getElementById("close").onclick = () => kavri.request("window", "close");
const showState = state => { maximize.title = state.maximized ? "Restore" : "Maximise"; };
kavri.request("window", "state").then(showState);
kavri.on("state", showState, {module: "window"});

// The application's module: a request answered later, and a push.
const greeting = document.getElementById("greeting");
document.getElementById("greet").onsubmit = event => {
    event.preventDefault();
    kavri.request("app", "greet", {name: document.getElementById("name").value})
        .then(text => { greeting.textContent = text; })
        .catch(e => { greeting.textContent = "Error: " + e.message; });
};
kavri.on("clock", time => { document.getElementById("clock").textContent = time; }, {module: "app"});

// Started with --self-test, the page checks the paths above and reports.
async function selfTest() {
    const within = (ms, promise, what) => Promise.race([promise, new Promise((_, reject) =>
        setTimeout(() => reject(new Error("no " + what + " within " + ms + " ms")), ms))]);
    try {
        const push = within(5000, new Promise(resolve => {
            const off = kavri.on("clock", time => { off(); resolve(time); }, {module: "app"});
        }), "clock push");
        const text = await kavri.request("app", "greet", {name: "template"}, {timeout: 5000});
        if (text !== "Hello, template!")
            throw new Error("greet answered " + JSON.stringify(text));
        const state = await kavri.request("window", "state");
        if (typeof state.maximized !== "boolean")
            throw new Error("window state " + JSON.stringify(state));
        // Served by kavri://app/, the page keeps the scheme's policy.
        if (location.protocol === "kavri:" && !document.querySelector('meta[http-equiv="Content-Security-Policy"]'))
            throw new Error("no Content-Security-Policy in the page");
        const time = await push;
        await kavri.request("self-test", "done", {passed: true, detail: text + " at " + time + " in " + location.origin});
    } catch (e) {
        await kavri.request("self-test", "done", {passed: false, detail: String(e && e.message || e)});
    }
}
if (new URLSearchParams(location.search).has("self-test"))
    selfTest();
