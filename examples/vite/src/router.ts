// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A history router in a few lines: the path is the page, links marked
// data-route change it with pushState, and the back button works. Reloading
// /settings asks the app scheme for that path, which answers with
// index.html, so the router renders the same page again.

export type Render = (target: HTMLElement) => void;

export class Router {
    constructor(private readonly routes: Record<string, Render>, private readonly target: HTMLElement) {
        document.addEventListener("click", event => {
            const link = (event.target as Element | null)?.closest<HTMLAnchorElement>("a[data-route]");
            if (!link || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey)
                return;
            event.preventDefault();
            this.navigate(link.getAttribute("href") ?? "/");
        });
        window.addEventListener("popstate", () => this.render());
    }

    navigate(path: string): void {
        history.pushState(null, "", path);
        this.render();
    }

    render(): void {
        const path = location.pathname;
        const render = this.routes[path] ?? this.routes["*"];
        this.target.replaceChildren();
        render(this.target);
        for (const link of document.querySelectorAll<HTMLAnchorElement>("a[data-route]")) {
            if (link.getAttribute("href") === path)
                link.setAttribute("aria-current", "page");
            else
                link.removeAttribute("aria-current");
        }
    }
}
