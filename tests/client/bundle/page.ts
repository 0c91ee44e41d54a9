// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A page of a web project: it imports the client as a package and is bundled.
import kavri, { KavriError, on, ready, request, systemEvent } from "kavri";
import type { PushEnvelope, WindowState } from "kavri";

interface Sum {
    sum: number;
}

declare global {
    interface Window {
        outcome?: string;
    }
}

async function main() {
    await ready;
    const pushes: Array<[number | undefined, string]> = [];
    const off = on<number>("tick", (data, envelope: PushEnvelope<number>) => {
        pushes.push([data, envelope.module]);
    }, { module: "calc" });

    const added = await request<Sum>("calc", "add", { a: 2, b: 3 });
    const state = await request<WindowState>("window", "state");
    let error = "";
    try {
        await request("calc", "divide");
    } catch (e) {
        if (e instanceof KavriError)
            error = e.message;
    }
    await request("calc", "tick");
    off();
    await request("calc", "tick");

    return {
        sum: added.sum,
        maximized: state.maximized,
        error,
        pushes,
        answered: await systemEvent("bundled", { n: 1 }),
        defaultIsTheSame: kavri.request === request,
        global: typeof (window as unknown as { kavri?: unknown }).kavri,
    };
}

main().then(
    (result) => { window.outcome = JSON.stringify(result); },
    (e) => { window.outcome = JSON.stringify({ failed: String(e) }); });
