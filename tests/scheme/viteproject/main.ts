// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
import { request } from "kavri";

request("notes", "count").then(count => {
    const shown: number = count;
    document.querySelector<HTMLDivElement>("#app")!.textContent = `${shown} notes`;
});
// more uses
request("probe", "loaded", { origin: location.origin }).catch(() => {});
