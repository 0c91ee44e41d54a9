// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The page's side of the desktop services' test: every call goes through
// the typed kavri.request() (checked by tsc with the generated
// declarations), and what comes back is kept for the test to read.
// @ts-check
"use strict";

/** @type {Record<string, unknown>} */
const outcomes = {};
/** @type {{module: string, event: string, data: unknown}[]} */
const pushes = [];
/** @type {string[][]} */
const pageDrops = [];

/**
 * Keeps what a call gave, or its error's code and message.
 * @param {string} name
 * @param {Promise<unknown>} call
 */
function keep(name, call) {
    outcomes[name] = "pending";
    call.then(value => { outcomes[name] = value === undefined ? null : value; },
              e => { outcomes[name] = {code: e.code, error: e.message}; });
}

// Typed by the pushes the modules declare.
kavri.on("changed", formats => { pushes.push({module: "clipboard", event: "changed", data: {html: formats.html, text: formats.text}}); },
         {module: "clipboard"});
kavri.on("changed", theme => { pushes.push({module: "theme", event: "changed", data: {accent: theme.accent, scheme: theme.scheme}}); },
         {module: "theme"});
kavri.on("dropped", files => { pushes.push({module: "drop", event: "dropped", data: {paths: files.paths.slice()}}); },
         {module: "drop"});

// What the page itself learns of a drop: the files' names, no paths.
window.addEventListener("dragover", e => e.preventDefault());
window.addEventListener("drop", e => {
    e.preventDefault();
    pageDrops.push(Array.from(e.dataTransfer ? e.dataTransfer.files : []).map(f => f.name));
});

const services = {
    /** @param {string} text */
    writeText: text => keep("writeText", kavri.request("clipboard", "write-text", {text})),
    readText: () => keep("readText", kavri.request("clipboard", "read-text")),
    /** @param {string} html */
    writeHtml: html => keep("writeHtml", kavri.request("clipboard", "write-html", {html})),
    readHtml: () => keep("readHtml", kavri.request("clipboard", "read-html")),
    /** @param {number} bytes */
    writeHuge: bytes => keep("writeHuge", kavri.request("clipboard", "write-text", ["x".repeat(bytes)])),
    formats: () => keep("formats", kavri.request("clipboard", "formats").then(f => ({text: f.text, html: f.html}))),
    theme: () => keep("theme", kavri.request("theme", "get").then(t => t.scheme + " " + t.accent)),
    /** @param {string} url */
    openUrl: url => keep("openUrl", kavri.request("opener", "url", {url})),
    /** @param {string} path */
    openFile: path => keep("openFile", kavri.request("opener", "file", {path})),
    /** @param {string} directory */
    openDialog: directory => keep("openDialog", kavri.request("dialog", "open", {title: "Pick", directory})
        .then(files => files.slice())),
    saveDialog: () => keep("saveDialog", kavri.request("dialog", "save", {name: "notes.txt", filters: ["Text (*.txt)"]})),
    folderDialog: () => keep("folderDialog", kavri.request("dialog", "folder", {})),
    confirm: () => keep("confirm", kavri.request("dialog", "message",
        {kind: "question", text: "Sure?", buttons: "yes-no"}).then(answer => answer === "yes")),
    dropped: () => keep("dropped", kavri.request("drop", "paths")),
};

Object.assign(window, {services, outcomes, pushes, pageDrops});
