// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
/*
 * kavri.mjs: the page side of a Kavri application, as an ES module.
 *
 * Load Qt's qwebchannel.js first, as a classic script; then import this
 * module (import { request, on } from "kavri"), or load kavri.js, the same
 * client as a classic script, made from this file when Kavri is built:
 *   <script src="qrc:///qtwebchannel/qwebchannel.js"></script>
 *   <script src="qrc:///kavri/kavri.js"></script>
 * Either form also sets the global kavri. Plain ES2020, as
 * Chromium 87 (Qt 5.15) runs it.
 */
import { startTitleBar } from './titlebar.mjs';

// What the client calls, as the page had it when the client loaded: a page
// that later replaces or breaks them (JSON, Promise, Function.prototype.call,
// the methods of Map) still gets every request settled.
const apply = Reflect.apply;
const uncurry = (method) => (self, ...args) => apply(method, self, args);
const parse = JSON.parse;
const stringify = JSON.stringify;
const NativePromise = Promise;
const then = uncurry(Promise.prototype.then);
const resolved = (value) => new NativePromise((resolve) => resolve(value));
const hasOwn = uncurry(Object.prototype.hasOwnProperty);
const isArray = Array.isArray;
const defineProperty = Object.defineProperty;
const mapGet = uncurry(Map.prototype.get);
const mapSet = uncurry(Map.prototype.set);
const mapDelete = uncurry(Map.prototype.delete);
const arrayPush = uncurry(Array.prototype.push);
const arraySlice = uncurry(Array.prototype.slice);
const arraySplice = uncurry(Array.prototype.splice);
const arrayIndexOf = uncurry(Array.prototype.indexOf);
const arrayShift = uncurry(Array.prototype.shift);
const arrayJoin = uncurry(Array.prototype.join);
const split = uncurry(String.prototype.split);
const startsWith = uncurry(String.prototype.startsWith);
const replace = uncurry(String.prototype.replace);
const regExpTest = uncurry(RegExp.prototype.test);
const NativeBlob = typeof Blob === 'function' ? Blob : null;
const objectUrl = (blob) => apply(URL.createObjectURL, URL, [blob]);
const revokeUrl = (url) => apply(URL.revokeObjectURL, URL, [url]);
const microtask = queueMicrotask;
const setTimer = setTimeout;
const clearTimer = clearTimeout;

// A member of a value the host sent, never one of Object.prototype.
function own(object, key) {
    return object !== null && typeof object === 'object' && hasOwn(object, key) ? object[key] : undefined;
}

// An own property, whatever setters Object.prototype has.
function define(object, key, value) {
    defineProperty(object, key, { __proto__: null, value: value, writable: true, enumerable: true, configurable: true });
}

export class KavriError extends Error {
    constructor(error, module, event, code) {
        super(typeof error === 'string' ? error : safeStringify(error));
        define(this, 'name', 'KavriError');
        define(this, 'error', error);
        define(this, 'module', module);
        define(this, 'event', event);
        // The host's code for this failure, such as "ENOENT", when it gave one.
        if (typeof code === 'string')
            define(this, 'code', code);
    }
}

function safeStringify(value) {
    try {
        const text = stringify(value);
        return text === undefined ? String(value) : text;
    } catch (e) {
        return String(value);
    }
}

// Handler exceptions must not stop the other handlers, yet stay visible.
function reportLater(error) {
    setTimer(() => { throw error; }, 0);
}

function ignoreFailure() {}

let dispatch = null;
// What the host's bridge takes besides msgToQt, known once ready.
let swapRequests = false;
let batches = false;
const subscriptions = [];

function onPush(text) {
    let envelope;
    try {
        envelope = parse(text);
    } catch (e) {
        reportLater(new KavriError('unreadable push: ' + text));
        return;
    }
    // The pushes the host sent in one turn of its event loop travel as one
    // array of their envelopes, in the order they were sent.
    if (isArray(envelope)) {
        for (let i = 0; i < envelope.length; ++i)
            deliverPush(envelope[i]);
        return;
    }
    deliverPush(envelope);
}

function deliverPush(envelope) {
    if (envelope === null || typeof envelope !== 'object')
        return;
    const event = own(envelope, 'event');
    if (event === 'context-menu-closed')
        onMenuClosed(envelope);
    // A handler may unsubscribe itself or others while we walk the list.
    for (const sub of arraySlice(subscriptions)) {
        if (!sub.active || sub.event !== event)
            continue;
        if (sub.module !== undefined && sub.module !== own(envelope, 'module'))
            continue;
        try {
            sub.handler(own(envelope, 'data'), envelope);
        } catch (e) {
            reportLater(e);
        }
    }
}

// A large reply, answer or push arrives as {"kavriBulk":"kavri-bulk:<name>"};
// its text is read once from the host's scheme.
const BULK = '{"kavriBulk":';

function isBulk(text) {
    return typeof text === 'string' && startsWith(text, BULK);
}

// Read once as soon as the host serves large texts: the engine's first
// request to a scheme of the host's costs it a few ms and MB, which the
// first large text would otherwise pay. The host answers it with nothing.
const BULK_WARM_UP = 'kavri-bulk:warm-up';

function warmBulkRoad(accepted) {
    if (accepted !== true)
        return;
    try {
        const request = new XMLHttpRequest();
        request.open('GET', BULK_WARM_UP);
        request.send();
    } catch (e) {
        // Only a later large text is slower.
    }
}

function readBulk(notice) {
    return new NativePromise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.open('GET', own(parse(notice), 'kavriBulk'));
        request.onload = () => (request.status === 200 ? resolve(request.responseText)
            : reject(new KavriError('unreadable bulk text: ' + notice)));
        request.onerror = () => reject(new KavriError('unreadable bulk text: ' + notice));
        request.send();
    });
}

// Pushes and answers are handled in the order they came, also while an
// earlier one is still being read; the rest of the time at once.
let backlog = 0;
let incoming = resolved();

function inOrder(text, handle) {
    if (backlog === 0 && !isBulk(text)) {
        handle(text);
        return;
    }
    ++backlog;
    const read = isBulk(text) ? readBulk(text) : resolved(text);
    incoming = then(then(then(incoming, () => read), handle, reportLater), () => { --backlog; });
}

// Qt's qwebchannel.js reads and writes its messages with the page's JSON at
// the time; this channel's go through the client's own instead.
function keepOwnJson(channel, transport) {
    const receive = transport.onmessage;
    if (typeof receive !== 'function' || typeof channel.send !== 'function')
        return;
    transport.onmessage = (message) => {
        const data = message.data;
        apply(receive, transport, [{ data: typeof data === 'string' ? parse(data) : data }]);
    };
    channel.send = (data) => transport.send(typeof data === 'string' ? data : stringify(data));
}

export const ready = new NativePromise((resolve, reject) => {
    const global = globalThis;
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
    const channel = new global.QWebChannel(transport, (channel) => {
        try {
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
            // A host that does not say sends the swapped form if it has the slot.
            swapRequests = typeof object.msgToQtSwapped === 'function' && object.swappedRequests !== false;
            batches = typeof object.msgToQtBatch === 'function';
            dispatch.signalToWeb.connect((text) => inOrder(text, onPush));
            if (dispatch.replyToWeb)
                dispatch.replyToWeb.connect((text) => inOrder(text, onDeferredAnswer));
            // Large texts then come from the bulk scheme instead of the channel.
            // With a callback: without one Qt's channel makes a Promise of the page's.
            if (typeof dispatch.acceptBulk === 'function')
                dispatch.acceptBulk(warmBulkRoad);
            resolve();
        } catch (e) {
            reject(e);
        }
    });
    keepOwnJson(channel, transport);
});

const SWAPS = { __proto__: null, '"': '\uE000', '\uE000': '"', '\\': '\uE001', '\uE001': '\\' };

// The channel sends our text as a string inside its own JSON, so every
// quote and backslash would travel escaped, and Qt 6 reads escaped
// strings slowly. The swapped form trades them for U+E000 and U+E001,
// which need no escape; swapping twice gives the text back.
function swapText(text) {
    if (!regExpTest(/[\uE000\uE001]/, text))
        return replace(replace(text, /"/g, '\uE000'), /\\/g, '\uE001');
    return replace(text, /["\\\uE000\uE001]/g, (c) => SWAPS[c]);
}

// Requests issued in one turn of the page's event loop leave together, at
// its end, as one text on the channel: the channel's cost is per message,
// so a thousand small requests cost little more than one. Each is answered
// as if sent alone. The bounds are the host's (src/bridge/batchrule.h).
const BATCH_REQUESTS = 1024;
const BATCH_UNITS = 4 * 1024 * 1024;
let queued = [];

// onSent and onFail say whether the text could be handed to the channel.
function enqueue(text, onReply, onSent, onFail) {
    if (queued.length === 0)
        microtask(flush);
    arrayPush(queued, { text: text, onReply: onReply, onSent: onSent, onFail: onFail });
}

function sent(items, error) {
    for (const item of items) {
        try {
            if (error === undefined)
                item.onSent();
            else
                item.onFail(error);
        } catch (e) {
            reportLater(e);
        }
    }
}

function sendOne(item) {
    try {
        if (swapRequests)
            dispatch.msgToQtSwapped(swapText(item.text), item.onReply);
        else
            dispatch.msgToQt(item.text, item.onReply);
    } catch (e) {
        sent([item], e);
        return;
    }
    sent([item]);
}

// One reply per line; a batch the host refused whole has one error for all.
function sendBatch(items) {
    const texts = [];
    for (const item of items)
        arrayPush(texts, item.text);
    try {
        const batch = arrayJoin(texts, '\n');
        dispatch.msgToQtBatch(swapRequests ? swapText(batch) : batch, swapRequests, (answers) => {
            const replies = split(answers, '\n');
            const whole = replies.length !== items.length;
            for (let i = 0; i < items.length; ++i) {
                try {
                    items[i].onReply(whole ? answers : replies[i]);
                } catch (e) {
                    reportLater(e);
                }
            }
        });
    } catch (e) {
        sent(items, e);
        return;
    }
    sent(items);
}

// Each request settles even when the page broke what the channel uses:
// a failure to send rejects the requests it was for.
function flush() {
    const sending = queued;
    queued = [];
    for (let i = 0; i < sending.length;) {
        let end = i + 1;
        let units = sending[i].text.length;
        while (end < sending.length && end - i < BATCH_REQUESTS && units + 1 + sending[end].text.length <= BATCH_UNITS)
            units += 1 + sending[end++].text.length;
        if (end - i === 1 || !batches) {
            for (let k = i; k < end; ++k)
                sendOne(sending[k]);
        } else {
            sendBatch(arraySlice(sending, i, end));
        }
        i = end;
    }
}

// A request text this long leaves the channel: the host reads it from a
// blob, which costs its GUI thread a third of what the channel costs it
// from here on; the blob's download takes longer than the channel up to
// 2 to 4 MB and less beyond (the crossover bench/request_bench.cpp
// measures on both Qt versions), so the page waits no longer for it.
const LARGE_REQUEST = 4 * 1024 * 1024;
const NOT_A_BLOB = 'bad upload: not a blob of this page';
// The blob: URLs of large requests by the number of their answer.
const requestBlobs = new Map();

function forgetRequestBlob(id) {
    const url = mapGet(requestBlobs, id);
    if (url !== undefined) {
        mapDelete(requestBlobs, id);
        revokeUrl(url);
    }
}

// Replied {"deferred":id} once the host has started reading it, answered
// under that number; where the host cannot read the page's blobs the text
// takes the channel after all.
function sendLarge(text, onReply, onSent, onFail) {
    const url = objectUrl(new NativeBlob([text]));
    enqueue(stringify({ kavriRequest: url }), (reply) => {
        let notice = null;
        try {
            notice = parse(reply);
        } catch (e) {
            // Left to onReply, which says it is unreadable.
        }
        const id = own(notice, 'deferred');
        if (typeof id === 'number' && !hasOwn(notice, 'error'))
            mapSet(requestBlobs, id, url);
        else
            revokeUrl(url);
        if (own(notice, 'error') === NOT_A_BLOB)
            enqueue(text, onReply, ignoreFailure, onFail);
        else
            onReply(reply);
    }, onSent, (e) => {
        revokeUrl(url);
        onFail(e);
    });
}

// The text is written at once, so later changes to data do not travel.
// onReply, when given, runs inside the channel's callback; a request that
// may be large leaves the channel when it is. Once connected, the text is
// queued at once, without waiting a turn for ready.
function call(slot, envelope, data, onReply, mayBeLarge) {
    let text;
    try {
        if (data !== undefined)
            define(envelope, 'data', data);
        text = stringify(envelope);
    } catch (e) {
        return new NativePromise((resolve, reject) => reject(e));
    }
    if (dispatch !== null)
        return send(slot, text, onReply, mayBeLarge);
    return then(ready, () => send(slot, text, onReply, mayBeLarge));
}

function send(slot, text, onReply, mayBeLarge) {
    if (slot !== 'msgToQt')
        return new NativePromise((resolve) => dispatch[slot](text, resolve));
    return new NativePromise((resolve, reject) => {
        const onSent = onReply ? () => resolve(undefined) : ignoreFailure;
        if (mayBeLarge && batches && NativeBlob && text.length >= LARGE_REQUEST)
            sendLarge(text, onReply, onSent, reject);
        else
            enqueue(text, onReply || resolve, onSent, reject);
    });
}

function readReply(text, module, event) {
    let reply;
    try {
        reply = parse(text);
    } catch (e) {
        throw new KavriError('unreadable reply: ' + text, module, event);
    }
    if (reply === null || typeof reply !== 'object' || Array.isArray(reply))
        throw new KavriError('unreadable reply: ' + text, module, event);
    return reply;
}

function failure(reply, module, event) {
    return new KavriError(own(reply, 'error'), module, event, own(reply, 'code'));
}

function settle(reply, module, event, resolve, reject) {
    if (hasOwn(reply, 'error'))
        reject(failure(reply, module, event));
    else
        resolve(own(reply, 'data'));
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
    const id = own(answer, 'deferred');
    forgetRequestBlob(id);
    const waiting = mapGet(deferred, id);
    // Unknown ids are answers to requests that timed out here.
    if (!waiting)
        return;
    mapDelete(deferred, id);
    waiting(answer);
}

export function request(module, event, data, options) {
    try {
        const upload = options && options.upload;
        if (upload === undefined || upload === null)
            return exchange({ __proto__: null, module: module, event: event }, data, options);
        if (!(upload instanceof Blob || upload instanceof ArrayBuffer || ArrayBuffer.isView(upload)))
            throw new TypeError('kavri.request: upload must be a Blob, an ArrayBuffer or a view of one');
        return then(sendUpload(upload, module, event),
            (id) => exchange({ __proto__: null, module: module, event: event, kavriUpload: id }, data, options));
    } catch (e) {
        return new NativePromise((resolve, reject) => reject(e));
    }
}

// The application's own files by fetch(): neither Qt 5.15 nor Qt 6.4 lets
// the browser's fetch() load a custom scheme such as kavri://app/ ("Failed
// to fetch"), while XMLHttpRequest does. Other URLs (a dev server's) go to
// the browser's fetch() unchanged, so one call works in both.
export function fetch(input, init) {
    const request = input instanceof Request ? input : null;
    const url = new URL(request ? request.url : String(input), document.baseURI);
    if (url.protocol !== 'kavri:')
        return globalThis.fetch(input, init);
    const method = ((init && init.method) || (request ? request.method : 'GET')).toUpperCase();
    const signal = (init && init.signal) || (request ? request.signal : null);
    return new NativePromise((resolve, reject) => {
        const aborted = () => new DOMException('The operation was aborted.', 'AbortError');
        if (signal && signal.aborted)
            return reject(aborted());
        const xhr = new XMLHttpRequest();
        xhr.open(method, url.href);
        xhr.responseType = 'arraybuffer';
        const headers = new Headers((init && init.headers) || (request ? request.headers : undefined));
        headers.forEach((value, name) => xhr.setRequestHeader(name, value));
        xhr.onload = () => {
            const received = new Headers();
            for (const line of xhr.getAllResponseHeaders().trim().split(/[\r\n]+/)) {
                const colon = line.indexOf(':');
                if (colon > 0)
                    received.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
            }
            const empty = method === 'HEAD';
            resolve(new Response(empty ? null : xhr.response,
                                 { status: xhr.status || 200, statusText: xhr.statusText, headers: received }));
        };
        // As the browser's fetch() fails: a file that is not there, or denied, is a failed load.
        xhr.onerror = () => reject(new TypeError('Failed to fetch'));
        xhr.onabort = () => reject(aborted());
        if (signal)
            signal.addEventListener('abort', () => xhr.abort(), { once: true });
        xhr.send();
    });
}

// Large enough that the channel's cost per message does not count, small
// enough that no single message holds the host's GUI thread for long.
const UPLOAD_PART = 4 * 1024 * 1024;

// The browser's own base64 of a blob.
function readBase64(blob) {
    return new NativePromise((resolve, reject) => {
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
    if (!hasOwn(answer, 'error'))
        return own(answer, 'kavriUpload');
    if (own(answer, 'error') !== 'bad upload: not a blob of this page')
        throw failure(answer, module, event);
    return sendParts(blob, module, event);
}

// The host's answer once it has read the blob, or its refusal.
function readByHost(url, module, event) {
    return new NativePromise((resolve, reject) => {
        then(call('msgToQt', { kavriUpload: { blob: url } }, undefined, (text) => {
            try {
                const reply = readReply(text, module, event);
                const id = own(reply, 'deferred');
                if (typeof id === 'number' && !hasOwn(reply, 'error'))
                    mapSet(deferred, id, resolve);
                else
                    resolve(reply);
            } catch (e) {
                reject(e);
            }
        }), undefined, reject);
    });
}

// The next part is read while the one before travels.
async function sendParts(blob, module, event) {
    let id = null;
    let next = readBase64(blob.slice(0, UPLOAD_PART));
    for (let offset = 0; offset === 0 || offset < blob.size; offset += UPLOAD_PART) {
        const part = { bytes: await next };
        if (id !== null)
            define(part, 'id', id);
        if (offset + UPLOAD_PART < blob.size) {
            next = readBase64(blob.slice(offset + UPLOAD_PART, offset + 2 * UPLOAD_PART));
            // Seen at the next turn, unless this part fails first.
            then(next, undefined, ignoreFailure);
        }
        const reply = readReply(await call('msgToQt', { kavriUpload: part }), module, event);
        if (hasOwn(reply, 'error'))
            throw failure(reply, module, event);
        id = own(reply, 'kavriUpload');
    }
    return id;
}

// Tells the host that nobody waits for deferred request id any more.
function cancelOnHost(id) {
    forgetRequestBlob(id);
    then(call('msgToQt', { cancel: id }), undefined, ignoreFailure);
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
    return new NativePromise((resolve, reject) => {
        // A bad option rejects, as the executor turns the throw into a rejection.
        const { timeout, signal } = readOptions(options);
        let timer = null;
        // null: no reply yet; a number: the deferred id; undefined: given up here.
        let id = null;
        const stopWatching = () => {
            if (timer !== null)
                clearTimer(timer);
            timer = null;
            if (signal)
                signal.removeEventListener('abort', onAbort);
        };
        const fail = (e) => {
            stopWatching();
            reject(e);
        };
        const finish = (reply) => {
            try {
                stopWatching();
                settle(reply, module, event, resolve, reject);
            } catch (e) {
                reject(e);
            }
        };
        // Rejects now; the host learns it once it has said which request waits.
        const giveUp = (message) => {
            try {
                stopWatching();
                if (typeof id === 'number') {
                    mapDelete(deferred, id);
                    cancelOnHost(id);
                }
            } finally {
                id = undefined;
                reject(new KavriError(message, module, event));
            }
        };
        const onAbort = () => giveUp('request cancelled');
        if (signal && signal.aborted) {
            reject(new KavriError('request cancelled', module, event));
            return;
        }
        if (signal)
            signal.addEventListener('abort', onAbort, { once: true });
        if (timeout !== null)
            timer = setTimer(() => giveUp('no answer within ' + timeout + ' ms'), timeout);
        // The reply is looked at in the channel's callback itself, so a
        // deferred request is waiting before its answer can arrive.
        const onReply = (text) => {
            // Read also when given up here: the host keeps it until then.
            if (isBulk(text)) {
                then(readBulk(text), onReply, (e) => {
                    if (id !== undefined)
                        fail(new KavriError(e.message, module, event));
                });
                return;
            }
            try {
                const reply = readReply(text, module, event);
                const answerId = own(reply, 'deferred');
                const isDeferred = typeof answerId === 'number' && !hasOwn(reply, 'data') && !hasOwn(reply, 'error');
                if (id === undefined) {
                    if (isDeferred)
                        cancelOnHost(answerId);
                    return;
                }
                if (isDeferred) {
                    id = answerId;
                    mapSet(deferred, id, finish);
                    return;
                }
                if (onReplied && !hasOwn(reply, 'error'))
                    onReplied(reply);
                finish(reply);
            } catch (e) {
                if (id !== undefined)
                    fail(e);
            }
        };
        then(call('msgToQt', envelope, data, onReply, true), undefined, fail);
    });
}

export function on(event, handler, options) {
    if (typeof handler !== 'function')
        throw new TypeError('kavri.on: handler must be a function');
    const sub = {
        event: event,
        handler: handler,
        module: options ? options.module : undefined,
        active: true,
    };
    arrayPush(subscriptions, sub);
    return function unsubscribe() {
        if (!sub.active)
            return;
        sub.active = false;
        arraySplice(subscriptions, arrayIndexOf(subscriptions, sub), 1);
    };
}

// One waiter for every menu the host accepted, in the order of its
// replies: the host shows one menu at a time and reports each closing,
// as the push "context-menu-closed", in that order.
const openMenus = [];

function onMenuClosed(envelope) {
    const waiter = arrayShift(openMenus);
    if (!waiter)
        return;
    const data = own(envelope, 'data');
    const action = own(data, 'action');
    waiter(typeof action === 'string' ? action : null);
}

// A menu asked for right after a key (the Menu key, Shift+F10, Enter on a
// button) opens under the focused element: the pointer may be anywhere.
let lastInputWasKey = false;
if (typeof addEventListener === 'function') {
    addEventListener('keydown', () => { lastInputWasKey = true; }, true);
    addEventListener('pointerdown', () => { lastInputWasKey = false; }, true);
    addEventListener('mousedown', () => { lastInputWasKey = false; }, true);
}

function focusedElementPosition() {
    const focused = document.activeElement;
    if (!focused || focused === document.body || focused === document.documentElement)
        return undefined;
    const box = focused.getBoundingClientRect();
    return { x: box.left, y: box.bottom };
}

export async function contextMenu(module, data, options) {
    const envelope = { module: module, event: 'context-menu' };
    let position = options && options.position;
    if ((position === undefined || position === null) && lastInputWasKey)
        position = focusedElementPosition();
    if (position !== undefined && position !== null)
        define(envelope, 'position', { x: position.x, y: position.y });
    let closed;
    await exchange(envelope, data, undefined, () => {
        closed = new NativePromise((resolve) => arrayPush(openMenus, resolve));
    });
    return closed;
}

export async function systemEvent(event, data) {
    return (await call('sysmsgToQt', { event: event }, data)) === true;
}

export const titleBar = startTitleBar(systemEvent, ready);

// Said once here instead of as an unhandled rejection; request() and
// systemEvent() still reject with the reason.
then(ready, undefined, (error) => console.warn('kavri: ' + error.message));

const kavri = {
    KavriError: KavriError,
    ready: ready,
    request: request,
    fetch: fetch,
    on: on,
    contextMenu: contextMenu,
    systemEvent: systemEvent,
    titleBar: titleBar,
};

// Also the global kavri, which tests and the console reach the page by,
// whichever form the page loaded.
globalThis.kavri = kavri;

export default kavri;
