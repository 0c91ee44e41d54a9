// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
'use strict';

// Requests as a page makes them, through kavri.js, against a raw
// QWebChannel slot given the same text, alternating in one run:
//   client/<kind>/<bytes>    awaited kavri.request() / RawChannel.echo of
//                            the text kavri.js sends / the same text sent
//                            the way kavri.js sent it before batches (the
//                            swapped form, read with JSON.parse)
//   clienthost/...           the host's GUI time of the same
//   large/<kind>/<bytes>     a large request with a tiny reply: kavri.js
//                            (by blob) / the text as a plain string to a raw slot
//   road/<road>/<bytes>      the same text on the channel and by blob, for the crossover
//   turn/<kind>/1000         1,000 requests issued in one turn, all awaited
//   echo/kavri/1048576       a 1 MB echo, for the comparison with WebKitGTK
// The page is told what to measure (BenchControl.plan); with "fresh" it
// measures one large figure once, first thing in its process.

const figures = [];
const errors = [];
let o = null;

function invoke(object, method, ...args) {
    return new Promise(resolve => object[method](...args, resolve));
}

function figure(name, unit, values) {
    figures.push({ name, unit, values });
}

// What kavri.js's text for a request of exactly `bytes` holds as data.
function payload(bytes) {
    const words = 'lorem ipsum dolor sit amet café consectetur adipiscing elit ';
    let text = '';
    while (text.length < bytes)
        text += words;
    return text.slice(0, bytes);
}

function utf8Length(text) {
    return new TextEncoder().encode(text).length;
}

function envelopeText(module, event, data) {
    return JSON.stringify({ module: module, event: event, data: data });
}

function swapText(text) {
    if (!/[\uE000\uE001]/.test(text))
        return text.replace(/"/g, '\uE000').replace(/\\/g, '\uE001');
    const swaps = { '"': '\uE000', '\uE000': '"', '\\': '\uE001', '\uE001': '\\' };
    return text.replace(/["\\\uE000\uE001]/g, (c) => swaps[c]);
}

async function hostTime(work) {
    const e0 = await invoke(o.BenchControl, 'hostClock');
    const e1 = await invoke(o.BenchControl, 'hostClock');
    const h0 = await invoke(o.BenchControl, 'hostClock');
    await work();
    const h1 = await invoke(o.BenchControl, 'hostClock');
    return (h1 - h0) - (e1 - e0);
}

// Kinds measured in rotated blocks, so none always runs in another's wake:
// per repetition, the time and host time per call of each.
async function alternate(prefix, bytes, kinds, calls, block, repetitions) {
    const names = Object.keys(kinds);
    const times = {}, hosts = {};
    for (const n of names) {
        times[n] = [];
        hosts[n] = [];
    }
    for (let rep = 0; rep < repetitions; ++rep) {
        const spent = {}, host = {};
        for (const n of names)
            spent[n] = host[n] = 0;
        for (let b = 0; b * block < calls; ++b) {
            const order = names.slice(b % names.length).concat(names.slice(0, b % names.length));
            for (const n of order) {
                host[n] += await hostTime(async () => {
                    const t0 = performance.now();
                    for (let i = 0; i < block; ++i)
                        await kinds[n]();
                    spent[n] += performance.now() - t0;
                });
            }
        }
        const made = Math.ceil(calls / block) * block;
        for (const n of names) {
            times[n].push(spent[n] * 1000 / made);
            hosts[n].push(host[n] / made);
        }
    }
    for (const n of names) {
        figure(`${prefix}/${n}/${bytes}`, 'us', times[n]);
        figure(`${prefix}host/${n}/${bytes}`, 'us', hosts[n]);
    }
}

function check(label, got, expected) {
    if (got !== expected)
        errors.push(`${label}: got ${String(got).slice(0, 80)}, expected ${String(expected).slice(0, 80)}`);
}

// Small requests: kavri.request against the raw slot given its text, and
// against the form kavri.js sent before batches.
async function small(bytes, repetitions) {
    const data = payload(bytes);
    const text = envelopeText('echo', 'echo', data);
    const swapped = swapText(text);
    const before = o.WebEventDispatch.swappedRequests === false ? null : swapped;
    check(`request ${bytes}`, await kavri.request('echo', 'echo', data), data);
    check(`raw ${bytes}`, await invoke(o.RawChannel, 'echo', text), text);
    const kinds = {
        kavri: async () => check('kavri', (await kavri.request('echo', 'echo', data)).length, data.length),
        raw: async () => check('raw', (await invoke(o.RawChannel, 'echo', text)).length, text.length),
        // kavri.js before batches: the swapped form on both flavours.
        before: async () => {
            const reply = JSON.parse(await invoke(o.WebEventDispatch, 'msgToQtSwapped', before || swapped));
            check('before', reply.data.length, data.length);
        },
        plain: async () => {
            const reply = JSON.parse(await invoke(o.WebEventDispatch, 'msgToQt', text));
            check('plain', reply.data.length, data.length);
        },
    };
    await alternate('client', bytes, kinds, bytes > 1024 ? 200 : 400, 20, repetitions);
}

// Deferred answers by their number, for requests sent by blob by hand.
const answers = new Map();
function watchAnswers() {
    o.WebEventDispatch.replyToWeb.connect((text) => {
        const id = JSON.parse(text).deferred;
        const resolve = answers.get(id);
        answers.delete(id);
        if (resolve)
            resolve(text);
    });
}

async function byBlob(text) {
    const url = URL.createObjectURL(new Blob([text]));
    const notice = JSON.parse(await invoke(o.WebEventDispatch, 'msgToQt', JSON.stringify({ kavriRequest: url })));
    const answer = await new Promise((resolve) => answers.set(notice.deferred, resolve));
    URL.revokeObjectURL(url);
    return JSON.parse(answer);
}

// A large text with a reply of a few bytes: what the page→host leg costs.
function largeKinds(bytes) {
    const data = payload(bytes);
    const plain = payload(envelopeText('sink', 'size', data).length);
    const [dataBytes, plainBytes] = [utf8Length(data), utf8Length(plain)];
    return {
        kavri: async () => check('large kavri', await kavri.request('sink', 'size', data), dataBytes),
        raw: async () => check('large raw', await invoke(o.RawChannel, 'take', plain), plainBytes),
    };
}

async function large(bytes, repetitions) {
    await alternate('large', bytes, largeKinds(bytes), 1, 1, repetitions);
}

// The same request on the channel and by blob, at sizes around the threshold.
async function crossover(repetitions) {
    for (const bytes of [65536, 262144, 1048576, 2097152, 4194304, 8388608]) {
        const data = payload(bytes);
        const dataBytes = utf8Length(data);
        const text = envelopeText('sink', 'size', data);
        const channel = o.WebEventDispatch.swappedRequests ? ['msgToQtSwapped', swapText(text)] : ['msgToQt', text];
        const kinds = {
            channel: async () => check('road channel', JSON.parse(await invoke(o.WebEventDispatch, ...channel)).data,
                                       dataBytes),
            blob: async () => check('road blob', (await byBlob(text)).data, dataBytes),
        };
        await alternate('road', bytes, kinds, bytes > 1048576 ? 2 : 6, bytes > 1048576 ? 1 : 3, repetitions);
    }
}

// 1,000 small requests issued in one turn, all awaited, against the same
// 1,000 texts to the raw slot in one turn.
async function turn(repetitions) {
    const data = payload(100);
    const text = envelopeText('echo', 'echo', data);
    const kinds = {
        kavri: async () => {
            const all = [];
            for (let i = 0; i < 1000; ++i)
                all.push(kavri.request('echo', 'echo', data));
            for (const got of await Promise.all(all))
                check('turn kavri', got, data);
        },
        raw: async () => {
            const all = [];
            for (let i = 0; i < 1000; ++i)
                all.push(invoke(o.RawChannel, 'echo', text));
            for (const got of await Promise.all(all))
                check('turn raw', got, text);
        },
    };
    const times = { kavri: [], raw: [] };
    for (let rep = 0; rep < repetitions; ++rep) {
        for (const n of rep % 2 ? ['raw', 'kavri'] : ['kavri', 'raw']) {
            const t0 = performance.now();
            await kinds[n]();
            times[n].push(performance.now() - t0);
        }
    }
    for (const n in times)
        figure(`turn/${n}/1000`, 'ms', times[n]);
}

// A 1 MB echo, as WebKitGTK's peer in bench/ does it: the text there and back.
async function echo(repetitions) {
    const data = payload(1048576);
    const times = [];
    for (let rep = 0; rep < repetitions + 1; ++rep) {
        const t0 = performance.now();
        const got = await kavri.request('echo', 'echo', data);
        if (rep > 0)
            times.push((performance.now() - t0) * 1000);
        check('echo', got.length, data.length);
    }
    figure('echo/kavri/1048576', 'us', times);
}

async function run() {
    await kavri.ready;
    o = window.benchObjects;
    watchAnswers();
    const plan = await invoke(o.BenchControl, 'plan');
    const repetitions = plan.repetitions;
    if (plan.fresh) {
        // One transfer, the process's first: the allocator as an application starts with it.
        const kinds = largeKinds(plan.bytes);
        const t0 = performance.now();
        const host = await hostTime(kinds[plan.fresh]);
        figure(`fresh/${plan.fresh}/${plan.bytes}`, 'us', [(performance.now() - t0) * 1000]);
        figure(`freshhost/${plan.fresh}/${plan.bytes}`, 'us', [host]);
        return;
    }
    const only = plan.only;
    if (!only || only === 'small') {
        for (const bytes of [100, 10240])
            await small(bytes, repetitions);
    }
    if (!only || only === 'turn')
        await turn(repetitions);
    if (!only || only === 'large') {
        // Warmed up by one of each first.
        for (const bytes of [1048576, 10485760]) {
            for (const k of Object.values(largeKinds(bytes)))
                await k();
            await large(bytes, repetitions);
        }
    }
    if (!only || only === 'road')
        await crossover(repetitions);
    if (!only || only === 'echo')
        await echo(repetitions);
}

window.addEventListener('load', () => {
    run().then(() => {
        document.getElementById('state').textContent = 'done';
        o.BenchControl.finish(JSON.stringify({ figures, errors }), errors.length === 0);
    }, (failure) => {
        errors.push(`the page failed: ${failure && failure.stack || failure}`);
        const control = (o || window.benchObjects).BenchControl;
        control.finish(JSON.stringify({ figures, errors }), false);
    });
});
