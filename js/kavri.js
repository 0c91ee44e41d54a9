// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
/*
 * kavri.js: the page side of a Kavri application.
 *
 * Load Qt's qwebchannel.js first, then this file:
 *   <script src="qrc:///qtwebchannel/qwebchannel.js"></script>
 *   <script src="qrc:///kavri/kavri.js"></script>
 * It defines window.kavri. Plain ES2017, no build step. The installed
 * package also holds kavri.mjs, the same client as an ES module.
 */
(function (global) {
    'use strict';

    class KavriError extends Error {
        constructor(error, module, event, code) {
            super(typeof error === 'string' ? error : safeStringify(error));
            this.name = 'KavriError';
            this.error = error;
            this.module = module;
            this.event = event;
            // The failure's code: the host's, such as "ENOENT", or one of Kavri's
            // own, such as "unknown-module".
            if (typeof code === 'string')
                this.code = code;
        }
    }

    function safeStringify(value) {
        try {
            const text = JSON.stringify(value);
            return text === undefined ? String(value) : text;
        } catch (e) {
            return String(value);
        }
    }

    // Handler exceptions must not stop the other handlers, yet stay visible.
    function reportLater(error) {
        setTimeout(() => { throw error; }, 0);
    }

    let dispatch = null;
    const subscriptions = [];

    function onPush(text) {
        let envelope;
        try {
            envelope = JSON.parse(text);
        } catch (e) {
            reportLater(new KavriError('unreadable push: ' + text));
            return;
        }
        if (envelope === null || typeof envelope !== 'object')
            return;
        if (envelope.event === 'context-menu-closed')
            onMenuClosed(envelope);
        // A handler may unsubscribe itself or others while we walk the list.
        for (const sub of subscriptions.slice()) {
            if (!sub.active || sub.event !== envelope.event)
                continue;
            if (sub.module !== undefined && sub.module !== envelope.module)
                continue;
            try {
                sub.handler(envelope.data, envelope);
            } catch (e) {
                reportLater(e);
            }
        }
    }

    // A large reply, answer or push arrives as {"kavriBulk":"kavri-bulk:<name>"};
    // its text is read once from the host's scheme.
    const BULK = '{"kavriBulk":';

    function isBulk(text) {
        return typeof text === 'string' && text.startsWith(BULK);
    }

    function readBulk(notice) {
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            request.open('GET', JSON.parse(notice).kavriBulk);
            request.onload = () => (request.status === 200 ? resolve(request.responseText)
                : reject(new KavriError('unreadable bulk text: ' + notice)));
            request.onerror = () => reject(new KavriError('unreadable bulk text: ' + notice));
            request.send();
        });
    }

    // Pushes and answers are handled in the order they came, also while an
    // earlier one is still being read; the rest of the time at once.
    let backlog = 0;
    let incoming = Promise.resolve();

    function inOrder(text, handle) {
        if (backlog === 0 && !isBulk(text)) {
            handle(text);
            return;
        }
        ++backlog;
        const read = isBulk(text) ? readBulk(text) : Promise.resolve(text);
        incoming = incoming.then(() => read).then(handle, reportLater).then(() => { --backlog; });
    }

    const ready = new Promise((resolve, reject) => {
        if (typeof global.QWebChannel !== 'function') {
            reject(new KavriError('qwebchannel.js must be loaded before kavri.js'));
            return;
        }
        const transport = global.qt && global.qt.webChannelTransport;
        if (!transport) {
            // The page cannot tell why (a plain QWebEngineView, a page set behind the view's
            // back, a renderer that came back without its transport), so it says only this.
            reject(new KavriError('no web channel: the page has no qt.webChannelTransport'));
            return;
        }
        new global.QWebChannel(transport, (channel) => {
            const object = channel.objects.WebEventDispatch;
            if (!object) {
                reject(new KavriError('the web channel has no WebEventDispatch object'));
                return;
            }
            // 0: the host's bridge does not answer this document.
            if (object.bridgeVersion === 0) {
                reject(new KavriError('origin not allowed'));
                return;
            }
            dispatch = object;
            dispatch.signalToWeb.connect((text) => inOrder(text, onPush));
            if (dispatch.replyToWeb)
                dispatch.replyToWeb.connect((text) => inOrder(text, onDeferredAnswer));
            // Large texts then come from the bulk scheme instead of the channel.
            if (typeof dispatch.acceptBulk === 'function')
                dispatch.acceptBulk();
            resolve();
        });
    });

    const SWAPS = { '"': '\uE000', '\uE000': '"', '\\': '\uE001', '\uE001': '\\' };

    // The channel sends our text as a string inside its own JSON, so every
    // quote and backslash would travel escaped, and Qt 6 reads escaped
    // strings slowly. The swapped form trades them for U+E000 and U+E001,
    // which need no escape; swapping twice gives the text back.
    function swapText(text) {
        if (!/[\uE000\uE001]/.test(text))
            return text.replace(/"/g, '\uE000').replace(/\\/g, '\uE001');
        return text.replace(/["\\\uE000\uE001]/g, (c) => SWAPS[c]);
    }

    // The text is written at once, so later changes to data do not travel.
    // onReply, when given, runs inside the channel's callback.
    async function call(slot, envelope, data, onReply) {
        if (data !== undefined)
            envelope.data = data;
        let text = JSON.stringify(envelope);
        await ready;
        // Hosts that know the swapped form offer its slot.
        if (slot === 'msgToQt' && typeof dispatch.msgToQtSwapped === 'function') {
            slot = 'msgToQtSwapped';
            text = swapText(text);
        }
        if (onReply) {
            dispatch[slot](text, onReply);
            return undefined;
        }
        return new Promise((resolve) => dispatch[slot](text, resolve));
    }

    function readReply(text, module, event) {
        let reply;
        try {
            reply = JSON.parse(text);
        } catch (e) {
            throw new KavriError('unreadable reply: ' + text, module, event);
        }
        if (reply === null || typeof reply !== 'object' || Array.isArray(reply))
            throw new KavriError('unreadable reply: ' + text, module, event);
        return reply;
    }

    function settle(reply, module, event, resolve, reject) {
        if (Object.prototype.hasOwnProperty.call(reply, 'error'))
            reject(new KavriError(reply.error, module, event, reply.code));
        else
            resolve(reply.data);
    }

    // Requests whose module answers later, by the id of their {"deferred":id}.
    const deferred = new Map();

    function onDeferredAnswer(text) {
        let answer;
        try {
            answer = readReply(text);
        } catch (e) {
            reportLater(e);
            return;
        }
        const waiting = deferred.get(answer.deferred);
        // Unknown ids are answers to requests that timed out here.
        if (!waiting)
            return;
        deferred.delete(answer.deferred);
        waiting(answer);
    }

    function request(module, event, data, options) {
        const upload = options && options.upload;
        if (upload === undefined || upload === null)
            return exchange({ module: module, event: event }, data, options);
        if (!(upload instanceof Blob || upload instanceof ArrayBuffer || ArrayBuffer.isView(upload)))
            return Promise.reject(new TypeError('kavri.request: upload must be a Blob, an ArrayBuffer or a view of one'));
        return sendUpload(upload, module, event).then(
            (id) => exchange({ module: module, event: event, kavriUpload: id }, data, options));
    }

    // Large enough that the channel's cost per message does not count, small
    // enough that no single message holds the host's GUI thread for long.
    const UPLOAD_PART = 4 * 1024 * 1024;

    // The browser's own base64 of a blob.
    function readBase64(blob) {
        return new Promise((resolve, reject) => {
            const reader = new FileReader();
            reader.onload = () => {
                // An empty blob reads as "data:" alone.
                const comma = reader.result.indexOf(',');
                resolve(comma < 0 ? '' : reader.result.slice(comma + 1));
            };
            reader.onerror = () => reject(reader.error);
            reader.readAsDataURL(blob);
        });
    }

    // Sends the bytes ahead; resolves with the number the host gave them.
    // The host reads them from a blob URL where it can, which leaves the
    // channel out; else they go in parts.
    async function sendUpload(bytes, module, event) {
        const blob = bytes instanceof Blob ? bytes : new Blob([bytes]);
        const url = URL.createObjectURL(blob);
        let answer;
        try {
            answer = await readByHost(url, module, event);
        } finally {
            URL.revokeObjectURL(url);
        }
        if (!Object.prototype.hasOwnProperty.call(answer, 'error'))
            return answer.kavriUpload;
        if (answer.error !== 'bad upload: not a blob of this page')
            throw new KavriError(answer.error, module, event, answer.code);
        return sendParts(blob, module, event);
    }

    // The host's answer once it has read the blob, or its refusal.
    function readByHost(url, module, event) {
        return new Promise((resolve, reject) => {
            call('msgToQt', { kavriUpload: { blob: url } }, undefined, (text) => {
                let reply;
                try {
                    reply = readReply(text, module, event);
                } catch (e) {
                    reject(e);
                    return;
                }
                if (typeof reply.deferred === 'number' && !Object.prototype.hasOwnProperty.call(reply, 'error'))
                    deferred.set(reply.deferred, resolve);
                else
                    resolve(reply);
            }).catch(reject);
        });
    }

    // The next part is read while the one before travels.
    async function sendParts(blob, module, event) {
        let id = null;
        let next = readBase64(blob.slice(0, UPLOAD_PART));
        for (let offset = 0; offset === 0 || offset < blob.size; offset += UPLOAD_PART) {
            const part = { bytes: await next };
            if (id !== null)
                part.id = id;
            if (offset + UPLOAD_PART < blob.size) {
                next = readBase64(blob.slice(offset + UPLOAD_PART, offset + 2 * UPLOAD_PART));
                // Seen at the next turn, unless this part fails first.
                next.catch(ignoreFailure);
            }
            const reply = readReply(await call('msgToQt', { kavriUpload: part }), module, event);
            if (Object.prototype.hasOwnProperty.call(reply, 'error'))
                throw new KavriError(reply.error, module, event, reply.code);
            id = reply.kavriUpload;
        }
        return id;
    }

    // Tells the host that nobody waits for deferred request id any more.
    function cancelOnHost(id) {
        call('msgToQt', { cancel: id }).catch(ignoreFailure);
    }

    function readOptions(options) {
        const timeout = options && options.timeout;
        const signal = options && options.signal;
        if (timeout !== undefined && timeout !== null && (typeof timeout !== 'number' || !(timeout >= 0)))
            throw new TypeError('kavri.request: timeout must be a number of milliseconds');
        if (signal !== undefined && signal !== null
                && (typeof signal.addEventListener !== 'function' || typeof signal.aborted !== 'boolean'))
            throw new TypeError('kavri.request: signal must be an AbortSignal');
        return { timeout: timeout === undefined ? null : timeout, signal: signal || null };
    }

    // envelope holds "module", "event" and any further members; onReplied
    // sees a reply that is not a failure inside the channel's callback.
    function exchange(envelope, data, options, onReplied) {
        const module = envelope.module, event = envelope.event;
        return new Promise((resolve, reject) => {
            // A bad option rejects, as the executor turns the throw into a rejection.
            const { timeout, signal } = readOptions(options);
            let timer = null;
            // null: no reply yet; a number: the deferred id; undefined: given up here.
            let id = null;
            const stopWatching = () => {
                if (timer !== null)
                    clearTimeout(timer);
                timer = null;
                if (signal)
                    signal.removeEventListener('abort', onAbort);
            };
            const finish = (reply) => {
                stopWatching();
                settle(reply, module, event, resolve, reject);
            };
            // Rejects now; the host learns it once it has said which request waits.
            const giveUp = (message) => {
                stopWatching();
                if (typeof id === 'number') {
                    deferred.delete(id);
                    cancelOnHost(id);
                }
                id = undefined;
                reject(new KavriError(message, module, event));
            };
            const onAbort = () => giveUp('request cancelled');
            if (signal && signal.aborted) {
                reject(new KavriError('request cancelled', module, event));
                return;
            }
            if (signal)
                signal.addEventListener('abort', onAbort, { once: true });
            if (timeout !== null)
                timer = setTimeout(() => giveUp('no answer within ' + timeout + ' ms'), timeout);
            // The reply is looked at in the channel's callback itself, so a
            // deferred request is waiting before its answer can arrive.
            const onReply = (text) => {
                // Read also when given up here: the host keeps it until then.
                if (isBulk(text)) {
                    readBulk(text).then(onReply, (e) => {
                        if (id === undefined)
                            return;
                        stopWatching();
                        reject(new KavriError(e.message, module, event));
                    });
                    return;
                }
                let reply;
                try {
                    reply = readReply(text, module, event);
                } catch (e) {
                    if (id === undefined)
                        return;
                    stopWatching();
                    reject(e);
                    return;
                }
                const isDeferred = typeof reply.deferred === 'number' && !('data' in reply) && !('error' in reply);
                if (id === undefined) {
                    if (isDeferred)
                        cancelOnHost(reply.deferred);
                    return;
                }
                if (isDeferred) {
                    id = reply.deferred;
                    deferred.set(id, finish);
                    return;
                }
                if (onReplied && !Object.prototype.hasOwnProperty.call(reply, 'error'))
                    onReplied(reply);
                finish(reply);
            };
            call('msgToQt', envelope, data, onReply).catch((e) => {
                stopWatching();
                reject(e);
            });
        });
    }

    function on(event, handler, options) {
        if (typeof handler !== 'function')
            throw new TypeError('kavri.on: handler must be a function');
        const sub = {
            event: event,
            handler: handler,
            module: options ? options.module : undefined,
            active: true,
        };
        subscriptions.push(sub);
        return function unsubscribe() {
            if (!sub.active)
                return;
            sub.active = false;
            subscriptions.splice(subscriptions.indexOf(sub), 1);
        };
    }

    // One waiter for every menu the host accepted, in the order of its
    // replies: the host shows one menu at a time and reports each closing,
    // as the push "context-menu-closed", in that order.
    const openMenus = [];

    function onMenuClosed(envelope) {
        const waiter = openMenus.shift();
        if (!waiter)
            return;
        const data = envelope.data;
        waiter(data !== null && typeof data === 'object' && typeof data.action === 'string' ? data.action : null);
    }

    async function contextMenu(module, data, options) {
        const envelope = { module: module, event: 'context-menu' };
        const position = options && options.position;
        if (position !== undefined && position !== null)
            envelope.position = { x: position.x, y: position.y };
        let closed;
        await exchange(envelope, data, undefined, () => {
            closed = new Promise((resolve) => openMenus.push(resolve));
        });
        return closed;
    }

    async function systemEvent(event, data) {
        return (await call('sysmsgToQt', { event: event }, data)) === true;
    }

    // --- Title bar ---------------------------------------------------------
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

    let enabled = true;
    let frameRequested = false;
    let lastBar = null;
    let lastReportEmpty = true;
    const observed = new WeakSet();
    const resizeObserver = typeof ResizeObserver === 'function'
        ? new ResizeObserver(() => schedule()) : null;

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
            return Promise.resolve(false);
        lastReportEmpty = empty;
        return systemEvent('titlebar-hover', items);
    }

    function ignoreFailure() {}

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
                return Promise.resolve(false);
            const items = regions();
            lastReportEmpty = items.length === 0;
            return systemEvent('titlebar-hover', items);
        },
        regions: regions,
    };

    document.addEventListener('pointerover', onPointer, true);
    document.addEventListener('pointermove', onPointer, true);
    global.addEventListener('resize', schedule);

    const kavri = {
        KavriError: KavriError,
        ready: ready,
        request: request,
        on: on,
        contextMenu: contextMenu,
        systemEvent: systemEvent,
        titleBar: titleBar,
    };

    // Said once here instead of as an unhandled rejection; request() and
    // systemEvent() still reject with the reason.
    ready.catch((error) => console.warn('kavri: ' + error.message));

    // The pointer may already rest on a bar when the page appears.
    function firstReport() {
        ready.then(schedule, ignoreFailure);
    }
    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', firstReport, { once: true });
    else
        firstReport();

    // The ES module kavri.mjs is made from this file when Kavri is built:
    // it returns kavri here instead and exports it.
    // begin classic export
    global.kavri = kavri;
    if (typeof module === 'object' && module && module.exports)
        module.exports = kavri;
    // end classic export
})(typeof window !== 'undefined' ? window : this);
