// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
'use strict';

// Sizes of the texts that cross the channel, and how much of each figure one
// repetition measures: awaited calls per kind in blocks, calls in flight at
// once, pushes per burst. The 1 MB rows are kept small: each call or push
// moves the megabyte through the channel's own JSON twice.
const plans = [
    { bytes: 100, calls: 400, block: 20, inFlight: 1000, pushes: 5000 },
    { bytes: 10 * 1024, calls: 200, block: 20, inFlight: 1000, pushes: 1000 },
    { bytes: 1024 * 1024, calls: 6, block: 1, inFlight: 16, pushes: 12 },
];
const pushTimeoutMs = 60000;
const pushSeqOffset = '{"data":['.length;

const figures = [];
const errors = [];

function invoke(object, method, ...args) {
    return new Promise(resolve => object[method](...args, resolve));
}

function figure(name, unit, values, extra) {
    figures.push(Object.assign({ name, unit, values }, extra || {}));
}

// kavri.js's swapped form of a request text: '"' <-> U+E000, '\\' <-> U+E001.
function swapText(text) {
    if (!/[\uE000\uE001]/.test(text))
        return text.replace(/"/g, '\uE000').replace(/\\/g, '\uE001');
    const swaps = { '"': '\uE000', '\uE000': '"', '\\': '\uE001', '\uE001': '\\' };
    return text.replace(/["\\\uE000\uE001]/g, (c) => swaps[c]);
}

// A text as long as the request that needs no escape in the channel's JSON:
// what a raw slot costs when Qt's parser stays on its fast path.
function plainText(text) {
    return text.replace(/["\\]/g, "'");
}

// The same request through the bridge, through the bridge in the swapped
// form (swapped for every call, as kavri.js does), through the raw channel,
// and as a plain text of the same length through the raw channel, with the
// length each kind's answer must have.
function callKinds(o, request, reply) {
    const plain = plainText(request);
    return {
        bridge: { call: () => invoke(o.WebEventDispatch, 'msgToQt', request), length: reply.length },
        swapped: {
            call: () => invoke(o.WebEventDispatch, 'msgToQtSwapped', swapText(request)),
            length: reply.length,
        },
        raw: { call: () => invoke(o.RawChannel, 'echo', request), length: request.length },
        plain: { call: () => invoke(o.RawChannel, 'echo', plain), length: request.length },
    };
}

function reportCalls(prefix, bytes, perCall, wrong, extra) {
    for (const kind in perCall) {
        figure(`${prefix}/${kind}/${bytes}`, 'us', perCall[kind], extra);
        if (wrong[kind])
            errors.push(`${prefix}/${kind}/${bytes}: ${wrong[kind]} answers of the wrong length`);
    }
}

// The host's processor time between two readings of its clock, less what
// the readings themselves cost it, measured beside them.
async function hostTime(o, work) {
    const e0 = await invoke(o.BenchControl, 'hostClock');
    const e1 = await invoke(o.BenchControl, 'hostClock');
    const h0 = await invoke(o.BenchControl, 'hostClock');
    await work();
    const h1 = await invoke(o.BenchControl, 'hostClock');
    return (h1 - h0) - (e1 - e0);
}

async function roundTrips(o, plan, request, reply, repetitions) {
    const kinds = callKinds(o, request, reply);
    const perCall = { bridge: [], swapped: [], raw: [], plain: [] };
    const hostPerCall = { bridge: [], swapped: [], raw: [], plain: [] };
    const wrong = { bridge: 0, swapped: 0, raw: 0, plain: 0 };
    const all = Object.keys(perCall);
    for (let rep = 0; rep < repetitions; ++rep) {
        const spent = { bridge: 0, swapped: 0, raw: 0, plain: 0 };
        const host = { bridge: 0, swapped: 0, raw: 0, plain: 0 };
        for (let b = 0; b * plan.block < plan.calls; ++b) {
            // Rotated: no kind always runs in the same one's wake.
            const order = all.slice(b % all.length).concat(all.slice(0, b % all.length));
            for (const kind of order) {
                const k = kinds[kind];
                host[kind] += await hostTime(o, async () => {
                    const t0 = performance.now();
                    for (let i = 0; i < plan.block; ++i) {
                        const answer = await k.call();
                        if (answer.length !== k.length)
                            ++wrong[kind];
                    }
                    spent[kind] += performance.now() - t0;
                });
            }
        }
        const calls = Math.ceil(plan.calls / plan.block) * plan.block;
        for (const kind in spent) {
            perCall[kind].push(spent[kind] * 1000 / calls);
            hostPerCall[kind].push(host[kind] / calls);
        }
    }
    reportCalls('roundtrip', plan.bytes, perCall, wrong);
    for (const kind in hostPerCall)
        figure(`requesthost/${kind}/${plan.bytes}`, 'us', hostPerCall[kind]);
}

// The same awaited calls with the view's origin check on and switched off,
// in alternating blocks: what the check costs each request.
async function originCheck(o, plan, request, reply, repetitions) {
    const call = () => invoke(o.WebEventDispatch, 'msgToQt', request);
    const perCall = { on: [], off: [] };
    const wrong = { on: 0, off: 0 };
    for (let rep = 0; rep < repetitions; ++rep) {
        const spent = { on: 0, off: 0 };
        for (let b = 0; b * plan.block < plan.calls; ++b) {
            const order = b % 2 ? ['off', 'on'] : ['on', 'off'];
            for (const kind of order) {
                await invoke(o.BenchControl, 'setOriginCheck', kind === 'on');
                const t0 = performance.now();
                for (let i = 0; i < plan.block; ++i) {
                    if ((await call()).length !== reply.length)
                        ++wrong[kind];
                }
                spent[kind] += performance.now() - t0;
            }
        }
        const calls = Math.ceil(plan.calls / plan.block) * plan.block;
        for (const kind in spent)
            perCall[kind].push(spent[kind] * 1000 / calls);
    }
    await invoke(o.BenchControl, 'setOriginCheck', true);
    reportCalls('origin', plan.bytes, perCall, wrong);
}

// Awaited requests to a module that defers every answer to the next turn
// of the host's event loop, against plain ones of the same size, in
// alternating blocks: the deferred path's own cost (one more channel text).
async function deferredTrips(o, plan, request, reply, repetitions) {
    const waiting = new Map();
    o.WebEventDispatch.replyToWeb.connect((text) => {
        const id = +text.slice(text.lastIndexOf('"deferred":') + 11, -1);
        const resolve = waiting.get(id);
        waiting.delete(id);
        if (resolve)
            resolve(text);
    });
    const deferredRequest = request.replace('"module":"echo"', '"module":"later"');
    const workerRequest = request.replace('"module":"echo"', '"module":"worker"');
    const later = (text) => () => new Promise((resolve) => o.WebEventDispatch.msgToQt(text, (notice) => {
        waiting.set(JSON.parse(notice).deferred, resolve);
    }));
    const kinds = {
        plain: () => invoke(o.WebEventDispatch, 'msgToQt', request),
        deferred: later(deferredRequest),
        worker: later(workerRequest),
    };
    // The answer holds the same data and its number: `,"deferred":N` more.
    const expected = { plain: reply.length, deferred: reply.length + ',"deferred":'.length };
    expected.worker = expected.deferred;
    const perCall = { deferred: [], worker: [], plain: [] };
    const wrong = { deferred: 0, worker: 0, plain: 0 };
    const all = Object.keys(perCall);
    for (let rep = 0; rep < repetitions; ++rep) {
        const spent = { deferred: 0, worker: 0, plain: 0 };
        for (let b = 0; b * plan.block < plan.calls; ++b) {
            const order = all.slice(b % all.length).concat(all.slice(0, b % all.length));
            for (const kind of order) {
                const t0 = performance.now();
                for (let i = 0; i < plan.block; ++i) {
                    const answer = await kinds[kind]();
                    if (kind === 'plain' ? answer.length !== expected.plain : answer.length <= expected.deferred)
                        ++wrong[kind];
                }
                spent[kind] += performance.now() - t0;
            }
        }
        const calls = Math.ceil(plan.calls / plan.block) * plan.block;
        for (const kind in spent)
            perCall[kind].push(spent[kind] * 1000 / calls);
    }
    reportCalls('deferred', plan.bytes, perCall, wrong);
}

async function inFlight(o, plan, request, reply, repetitions) {
    const kinds = callKinds(o, request, reply);
    const perCall = { bridge: [], raw: [] };
    const wrong = { bridge: 0, raw: 0 };
    for (let rep = 0; rep < repetitions; ++rep) {
        const order = rep % 2 ? ['raw', 'bridge'] : ['bridge', 'raw'];
        for (const kind of order) {
            const k = kinds[kind];
            const t0 = performance.now();
            const pending = [];
            for (let i = 0; i < plan.inFlight; ++i)
                pending.push(k.call());
            const answers = await Promise.all(pending);
            perCall[kind].push((performance.now() - t0) * 1000 / plan.inFlight);
            wrong[kind] += answers.filter(a => a.length !== k.length).length;
        }
    }
    reportCalls('inflight', plan.bytes, perCall, wrong, { inFlight: plan.inFlight });
}

// One receiver per kind stays connected; a burst arms it with what to expect.
class PushCounter {
    constructor(signal) {
        this.burst = null;
        this.strays = 0;
        signal.connect(text => this.receive(text));
    }

    receive(text) {
        // The bridge's pushes of one turn after its first come as one array of them.
        if (text.charCodeAt(0) === 91) {
            for (const push of JSON.parse(text))
                this.count(push.data[0], null);
            return;
        }
        this.count(parseInt(text.substr(pushSeqOffset, 12), 10), text);
    }

    count(seq, text) {
        const b = this.burst;
        if (!b) {
            ++this.strays;
            return;
        }
        if (seq !== b.next)
            ++b.outOfOrder;
        b.next = seq + 1;
        if (b.first === null && text !== null)
            b.first = text;
        if (++b.received === b.count)
            b.resolve(performance.now());
    }

    // Resolves with the time of the last push, or null when some never came.
    expect(count) {
        return new Promise(resolve => {
            const timer = setTimeout(() => resolve(null), pushTimeoutMs);
            this.burst = {
                count, received: 0, next: 0, outOfOrder: 0, first: null,
                resolve: t => { clearTimeout(timer); resolve(t); },
            };
        });
    }
}

async function pushes(o, plan, counters, repetitions) {
    const rates = { bridge: [], raw: [] };
    const hostTimes = { bridge: [], raw: [] };
    const lost = { bridge: 0, raw: 0 };
    const outOfOrder = { bridge: 0, raw: 0 };
    const firstText = {};
    for (let rep = 0; rep < repetitions; ++rep) {
        const order = rep % 2 ? ['raw', 'bridge'] : ['bridge', 'raw'];
        for (const kind of order) {
            const counter = counters[kind];
            const arrival = counter.expect(plan.pushes);
            const t0 = performance.now();
            const hostTime = invoke(o.BenchControl, 'startPushes', kind, plan.bytes, plan.pushes);
            const last = await arrival;
            hostTimes[kind].push(await hostTime);
            const b = counter.burst;
            counter.burst = null;
            lost[kind] += plan.pushes - b.received;
            outOfOrder[kind] += b.outOfOrder;
            if (last !== null)
                rates[kind].push(plan.pushes * 1000 / (last - t0));
            if (b.first !== null)
                firstText[kind] = b.first;
        }
    }
    if (firstText.bridge !== firstText.raw)
        errors.push(`push/${plan.bytes}: the raw push is not the bridge's text`);
    for (const kind in rates) {
        figure(`push/${kind}/${plan.bytes}`, 'push/s', rates[kind],
               { lost: lost[kind], outOfOrder: outOfOrder[kind], higherIsBetter: true });
        figure(`pushhost/${kind}/${plan.bytes}`, 'us', hostTimes[kind]);
        if (lost[kind] || outOfOrder[kind])
            errors.push(`push/${kind}/${plan.bytes}: ${lost[kind]} lost, ${outOfOrder[kind]} out of order`);
    }
}

// The largest gap between two frames of the page while a context menu is
// open (the host's menu closes itself after a second), once per repetition.
async function menuFrames(o, repetitions) {
    const gaps = [];
    for (let rep = 0; rep < repetitions; ++rep) {
        let open = true, last = null, worst = 0;
        const frame = (t) => {
            if (last !== null)
                worst = Math.max(worst, t - last);
            last = t;
            if (open)
                requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        const closed = new Promise((resolve) => {
            const onPush = (text) => {
                if (text.indexOf('"context-menu-closed"') < 0)
                    return;
                o.WebEventDispatch.signalToWeb.disconnect(onPush);
                resolve();
            };
            o.WebEventDispatch.signalToWeb.connect(onPush);
        });
        if (await invoke(o.WebEventDispatch, 'msgToQt', '{"module":"menu","event":"context-menu"}') !== '{}')
            errors.push('menu: the context-menu request was not answered {}');
        await closed;
        open = false;
        gaps.push(worst);
    }
    figure('menugap/max', 'ms', gaps);
}

async function run(o) {
    const repetitions = await invoke(o.BenchControl, 'repetitionCount');
    // Before the push counters listen: the menu's closing is a push of its own.
    await menuFrames(o, repetitions);
    const counters = {
        bridge: new PushCounter(o.WebEventDispatch.signalToWeb),
        raw: new PushCounter(o.RawChannel.push),
    };
    const only = await invoke(o.BenchControl, 'onlyBytes');
    for (const plan of plans.filter(p => !only || p.bytes === only)) {
        const request = await invoke(o.BenchControl, 'requestText', plan.bytes);
        const reply = await invoke(o.BenchControl, 'replyText', plan.bytes);
        if (await invoke(o.WebEventDispatch, 'msgToQt', request) !== reply)
            errors.push(`${plan.bytes}: the echo module's reply is not the request's data`);
        if (await invoke(o.WebEventDispatch, 'msgToQtSwapped', swapText(request)) !== reply)
            errors.push(`${plan.bytes}: the swapped form's reply is not the request's data`);
        if (await invoke(o.RawChannel, 'echo', request) !== request)
            errors.push(`${plan.bytes}: the raw echo is not the request`);
        // Warm both paths up before anything is timed.
        for (let i = 0; i < plan.block * 2; ++i) {
            await invoke(o.WebEventDispatch, 'msgToQt', request);
            await invoke(o.RawChannel, 'echo', request);
        }
        await roundTrips(o, plan, request, reply, repetitions);
        if (plan.bytes === 100)
            await originCheck(o, plan, request, reply, repetitions);
        if (plan.bytes <= 10 * 1024)
            await deferredTrips(o, plan, request, reply, repetitions);
        await inFlight(o, plan, request, reply, repetitions);
        await pushes(o, plan, counters, repetitions);
        o.BenchControl.log(`${plan.bytes} B done`);
    }
    for (const kind in counters) {
        if (counters[kind].strays)
            errors.push(`push/${kind}: ${counters[kind].strays} pushes arrived after their burst timed out`);
    }
}

window.addEventListener('load', () => {
    new QWebChannel(qt.webChannelTransport, channel => {
        const o = channel.objects;
        run(o).then(() => {
            document.getElementById('state').textContent = 'done';
            o.BenchControl.finish(JSON.stringify({ figures, errors }), errors.length === 0);
        }, failure => {
            errors.push(`the page failed: ${failure && failure.stack || failure}`);
            o.BenchControl.finish(JSON.stringify({ figures, errors }), false);
        });
    });
});
