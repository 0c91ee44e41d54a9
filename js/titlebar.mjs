// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The title bar's reports to the host: the drag area of the elements marked
// data-kavri-titlebar and the holes in it that stay clickable.
//
// The host keeps one inclusion (the bar) with exclusions inside it, and
// forgets them at the first hit test outside, so the regions are sent
// again whenever the pointer is over a bar or the layout changes.

const BAR = '[data-kavri-titlebar]';
// The maximise button: its region carries "maximize": true, which lets the
// host offer the system's snap layouts over it. Hosts that do not know the
// member keep it as one more hole.
const MAXIMIZE = '[data-kavri-maximize]';
const NO_DRAG = [
    '[data-kavri-no-drag]', MAXIMIZE, 'button', 'a[href]', 'input', 'select', 'textarea',
    '[contenteditable]:not([contenteditable="false"])', '[role="button"]',
].join(',');

function visible(rect) {
    return rect.width > 0 && rect.height > 0;
}

// A partly covered pixel belongs to the control, never to the drag area.
function inner(rect) {
    const x = Math.ceil(rect.left), y = Math.ceil(rect.top);
    return { x: x, y: y,
             width: Math.max(0, Math.floor(rect.right) - x),
             height: Math.max(0, Math.floor(rect.bottom) - y) };
}

function outer(rect) {
    const x = Math.floor(rect.left), y = Math.floor(rect.top);
    return { x: x, y: y, width: Math.ceil(rect.right) - x, height: Math.ceil(rect.bottom) - y };
}

function ignoreFailure() {}

// The page's Promise as the client loaded, whatever the page puts there later.
const NativePromise = Promise;

// Starts the reports in this document and returns the object kavri.titleBar:
// systemEvent(event, data) sends them, ready is the channel's connection.
export function startTitleBar(systemEvent, ready) {
    let enabled = true;
    let frameRequested = false;
    let lastBar = null;
    let lastReportEmpty = true;
    const observed = new WeakSet();
    const resizeObserver = typeof ResizeObserver === 'function'
        ? new ResizeObserver(() => schedule()) : null;

    function observe(element) {
        if (resizeObserver && !observed.has(element)) {
            observed.add(element);
            resizeObserver.observe(element);
        }
    }

    function chooseBar() {
        const bars = Array.from(document.querySelectorAll(BAR))
            .filter((bar) => visible(bar.getBoundingClientRect()));
        bars.forEach(observe);
        if (lastBar && bars.indexOf(lastBar) >= 0)
            return lastBar;
        return bars.length ? bars[0] : null;
    }

    function regions() {
        const bar = chooseBar();
        if (!bar)
            return [];
        const barRect = bar.getBoundingClientRect();
        const items = [Object.assign({ status: true }, inner(barRect))];
        const inBar = (rect) => visible(rect) && rect.right > barRect.left
            && rect.left < barRect.right && rect.bottom > barRect.top && rect.top < barRect.bottom;
        for (const element of bar.querySelectorAll(NO_DRAG)) {
            // An exclusion nested in another one adds nothing; the maximise
            // button is reported on its own below, wherever it sits.
            const parent = element.parentElement && element.parentElement.closest(NO_DRAG);
            if ((parent && bar.contains(parent) && parent !== bar) || element.matches(MAXIMIZE))
                continue;
            const rect = element.getBoundingClientRect();
            if (!inBar(rect))
                continue;
            observe(element);
            items.push(Object.assign({ status: false }, outer(rect)));
        }
        const maximize = bar.querySelector(MAXIMIZE);
        const maximizeRect = maximize && maximize.getBoundingClientRect();
        if (maximizeRect && inBar(maximizeRect)) {
            observe(maximize);
            items.push(Object.assign({ status: false }, outer(maximizeRect), { maximize: true }));
        }
        return items;
    }

    function report() {
        const items = regions();
        const empty = items.length === 0;
        if (empty && lastReportEmpty)
            return NativePromise.resolve(false);
        lastReportEmpty = empty;
        return systemEvent('titlebar-hover', items);
    }

    function schedule() {
        if (!enabled || frameRequested)
            return;
        frameRequested = true;
        requestAnimationFrame(() => {
            frameRequested = false;
            if (enabled)
                report().catch(ignoreFailure);
        });
    }

    function onPointer(event) {
        const bar = event.target instanceof Element ? event.target.closest(BAR) : null;
        if (!bar)
            return;
        lastBar = bar;
        schedule();
    }

    const titleBar = {
        get enabled() {
            return enabled;
        },
        set enabled(value) {
            value = Boolean(value);
            if (value === enabled)
                return;
            enabled = value;
            if (enabled) {
                schedule();
            } else {
                // The host may still hold regions; make it drop them now.
                lastReportEmpty = true;
                systemEvent('titlebar-hover', []).catch(ignoreFailure);
            }
        },
        update() {
            if (!enabled)
                return NativePromise.resolve(false);
            const items = regions();
            lastReportEmpty = items.length === 0;
            return systemEvent('titlebar-hover', items);
        },
        regions: regions,
    };

    document.addEventListener('pointerover', onPointer, true);
    document.addEventListener('pointermove', onPointer, true);
    globalThis.addEventListener('resize', schedule);

    // The pointer may already rest on a bar when the page appears.
    function firstReport() {
        ready.then(schedule, ignoreFailure);
    }
    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', firstReport, { once: true });
    else
        firstReport();

    return titleBar;
}
