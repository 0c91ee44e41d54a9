// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Runs only when served as a JavaScript module; reports what the page got.
import { routeOf } from "./route.js";

document.getElementById("route").textContent = routeOf(location);
window.moduleRan = true;
window.styled = getComputedStyle(document.getElementById("styled")).color;
kavri.request("echo", "hi", { route: routeOf(location) })
    .then(data => { window.reply = JSON.stringify(data); })
    .catch(e => { window.reply = "error: " + e.message; });
