// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The settings page, loaded when first shown: Vite makes it a chunk of its
// own, which the page imports from kavri://app/assets/ at run time.
import { on } from "kavri";

export function renderSettings(target: HTMLElement): void {
    const heading = document.createElement("h1");
    heading.textContent = "Settings";
    const clock = document.createElement("p");
    clock.textContent = "Host time: …";
    target.append(heading, clock);
    const off = on<string>("clock", time => {
        if (!clock.isConnected)
            return off();
        clock.textContent = "Host time: " + time;
    }, { module: "app" });
}
