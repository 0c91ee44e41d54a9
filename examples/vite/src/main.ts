// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
import "./style.css";
import { KavriError, request } from "kavri";
import { Router } from "./router";

function element(tag: string, text: string): HTMLElement {
    const node = document.createElement(tag);
    node.textContent = text;
    return node;
}

const router = new Router({
    "/": target => {
        target.append(element("h1", "Home"));
        const greeting = element("p", "…");
        target.append(greeting);
        request<string>("app", "hello", { page: "home" })
            .then(text => { greeting.textContent = text; })
            .catch((e: KavriError) => { greeting.textContent = "Error: " + e.message; });
    },
    "/settings": target => {
        // Unless the router has moved on while the chunk was loading.
        import("./settings").then(page => {
            if (location.pathname === "/settings")
                page.renderSettings(target);
        });
    },
    "*": target => {
        target.append(element("h1", "Not found"), element("p", location.pathname));
    },
}, document.getElementById("page")!);
router.render();

// Started with --self-test: go to /settings through the router, reload
// there, and report from the reloaded page.
async function selfTest(stage: string | null) {
    const heading = () => document.querySelector("#page h1")?.textContent;
    // The settings page arrives as a chunk of its own.
    const shown = async (title: string) => {
        for (let i = 0; i < 100 && heading() !== title; ++i)
            await new Promise(resolve => setTimeout(resolve, 50));
        return heading() === title;
    };
    try {
        if (stage === "") {
            router.navigate("/settings?self-test=reloaded");
            if (!await shown("Settings"))
                throw new Error("the router shows " + heading());
            location.reload();
            return;
        }
        if (location.pathname !== "/settings" || !await shown("Settings"))
            throw new Error("after the reload " + location.pathname + " shows " + heading());
        const text = await request<string>("app", "hello", { page: "settings" }, { timeout: 5000 });
        await request("self-test", "done", { passed: true, path: location.pathname, detail: text });
    } catch (e) {
        await request("self-test", "done", { passed: false, detail: String((e as Error)?.message ?? e) });
    }
}
const stage = new URLSearchParams(location.search).get("self-test");
if (stage !== null)
    selfTest(stage);
