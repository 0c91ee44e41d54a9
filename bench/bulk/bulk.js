// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
'use strict';

// A page holds one web channel client, so this one speaks kavri.js's
// protocol itself: the swapped request form, uploads in 4 MB parts, and
// uploads the host reads from a blob URL.
const uploadBytes = 20 * 1024 * 1024;
const uploadPart = 4 * 1024 * 1024;

const figures = [];
const errors = [];

function invoke(object, method, ...args) {
    return new Promise(resolve => object[method](...args, resolve));
}

function figure(name, unit, values, extra) {
    figures.push(Object.assign({ name, unit, values }, extra || {}));
}

function swapText(text) {
    if (!/[\uE000\uE001]/.test(text))
        return text.replace(/"/g, '\uE000').replace(/\\/g, '\uE001');
    const swaps = { '"': '\uE000', '\uE000': '"', '\\': '\uE001', '\uE001': '\\' };
    return text.replace(/["\\\uE000\uE001]/g, (c) => swaps[c]);
}

function request(o, envelope) {
    return invoke(o.WebEventDispatch, 'msgToQtSwapped', swapText(JSON.stringify(envelope))).then(JSON.parse);
}

function readBase64(blob) {
    return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(blob);
    });
}

async function sendUpload(o, blob) {
    let id = null;
    let next = readBase64(blob.slice(0, uploadPart));
    for (let offset = 0; offset === 0 || offset < blob.size; offset += uploadPart) {
        const part = { bytes: await next };
        if (id !== null)
            part.id = id;
        if (offset + uploadPart < blob.size)
            next = readBase64(blob.slice(offset + uploadPart, offset + 2 * uploadPart));
        const reply = await request(o, { kavriUpload: part });
        if ('error' in reply)
            throw new Error(reply.error);
        id = reply.kavriUpload;
    }
    return id;
}

// Deferred answers by their number.
const answers = new Map();

// Each road resolves with the number of bytes the host says it got.
// base64 with its padding: the host counts its characters.
const base64Length = (bytes) => Math.ceil(bytes / 3) * 4;
const uploadRoads = {
    channel: async (o, blob) => {
        const taken = await invoke(o.Bulk, 'take', await readBase64(blob));
        return taken === base64Length(blob.size) ? blob.size : taken;
    },
    message: async (o, blob) => {
        const reply = await request(o, { module: 'sink', event: 'size', data: await readBase64(blob) });
        return reply.data === base64Length(blob.size) ? blob.size : reply.data;
    },
    parts: async (o, blob) => {
        const id = await sendUpload(o, blob);
        return (await request(o, { module: 'sink', event: 'size', kavriUpload: id })).data;
    },
    blob: async (o, blob) => {
        const url = URL.createObjectURL(blob);
        const notice = await request(o, { kavriUpload: { blob: url } });
        const answer = await new Promise((resolve) => answers.set(notice.deferred, resolve));
        URL.revokeObjectURL(url);
        if ('error' in answer)
            throw new Error(answer.error);
        return (await request(o, { module: 'sink', event: 'size', kavriUpload: answer.kavriUpload })).data;
    },
};

// The host's processor time between two readings of its clock, less what
// the readings themselves cost it, measured beside them.
async function hostTime(o, work) {
    const e0 = await invoke(o.Bulk, 'hostClock');
    const e1 = await invoke(o.Bulk, 'hostClock');
    const h0 = await invoke(o.Bulk, 'hostClock');
    const result = await work();
    const h1 = await invoke(o.Bulk, 'hostClock');
    return { host: (h1 - h0) - (e1 - e0), result };
}

async function uploads(o, repetitions) {
    const bytes = new Uint8Array(uploadBytes);
    for (let i = 0; i < bytes.length; ++i)
        bytes[i] = (i * 2654435761) >>> 24;
    const blob = new Blob([bytes]);
    const roads = Object.keys(uploadRoads);
    const values = {};
    for (const road of roads)
        values[road] = { time: [], host: [], hostPeak: [], rendererPeak: [], failed: 0 };
    // One unmeasured pass warms every road up.
    for (let rep = -1; rep < repetitions; ++rep) {
        const order = roads.slice(rep & 3).concat(roads.slice(0, rep & 3));
        for (const road of order) {
            await invoke(o.Bulk, 'resetPeaks');
            const t0 = performance.now();
            let outcome;
            try {
                outcome = await hostTime(o, () => uploadRoads[road](o, blob));
            } catch (e) {
                outcome = { host: 0, result: -1 };
                o.Bulk.log(`${road}: ${e}`);
            }
            const time = performance.now() - t0;
            const peaks = await invoke(o.Bulk, 'peaks');
            if (outcome.result !== uploadBytes) {
                ++values[road].failed;
                continue;
            }
            if (rep < 0)
                continue;
            values[road].time.push(time);
            values[road].host.push(outcome.host / 1000);
            values[road].hostPeak.push(peaks[0]);
            values[road].rendererPeak.push(peaks[1]);
        }
    }
    for (const road of roads) {
        const v = values[road];
        figure(`upload/${road}/time`, 'ms', v.time, { failed: v.failed });
        figure(`upload/${road}/host`, 'ms', v.host);
        figure(`upload/${road}/hostpeak`, 'MB', v.hostPeak);
        figure(`upload/${road}/rendererpeak`, 'MB', v.rendererPeak);
    }
}

// Reads a text that may be a notice of the bulk scheme.
function value(text) {
    if (!text.startsWith('{"kavriBulk":'))
        return Promise.resolve(JSON.parse(text));
    return new Promise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.open('GET', JSON.parse(text).kavriBulk);
        request.onload = () => resolve(JSON.parse(request.responseText));
        request.onerror = () => reject(new Error('bulk read failed'));
        request.send();
    });
}

// Resolves with the next text of a signal.
function nextText(signal) {
    return new Promise((resolve) => {
        const once = (text) => {
            signal.disconnect(once);
            resolve(text);
        };
        signal.connect(once);
    });
}

// Each kind resolves with the value the page has: its data.
const transferKinds = {
    raw: async (o, size) => {
        const pushed = nextText(o.Bulk.rawPushed);
        o.Bulk.emitRaw(size);
        return JSON.parse(await pushed).data;
    },
    answer: async (o, size) => {
        const text = await invoke(o.WebEventDispatch, 'msgToQtSwapped',
                                  swapText(JSON.stringify({ module: 'sink', event: 'make', data: size })));
        return (await value(text)).data;
    },
    push: async (o, size) => {
        const pushed = nextText(o.WebEventDispatch.signalToWeb);
        o.Bulk.push(size);
        return (await value(await pushed)).data;
    },
    deferred: async (o, size) => {
        const notice = JSON.parse(await invoke(o.WebEventDispatch, 'msgToQtSwapped',
                                               swapText(JSON.stringify({ module: 'sink', event: 'later', data: size }))));
        const answer = await new Promise((resolve) => answers.set(notice.deferred, resolve));
        return answer.data;
    },
};

const crossoverSizes = [64 * 1024, 128 * 1024, 256 * 1024, 512 * 1024, 1024 * 1024];
const largeSizes = [1024 * 1024, 10 * 1024 * 1024, 50 * 1024 * 1024];
const allFigures = [];
for (const size of crossoverSizes)
    for (const kind of ['answer', 'push'])
        for (const form of ['channel', 'bulk'])
            allFigures.push({ kind, form, size });
for (const size of largeSizes) {
    allFigures.push({ kind: 'raw', form: 'channel', size });
    for (const kind of ['answer', 'push', 'deferred']) {
        if (!allFigures.some((f) => f.kind === kind && f.form === 'bulk' && f.size === size))
            allFigures.push({ kind, form: 'bulk', size });
    }
    if (!allFigures.some((f) => f.kind === 'push' && f.form === 'channel' && f.size === size))
        allFigures.push({ kind: 'push', form: 'channel', size });
}

function figuresOf(only) {
    if (only === 'crossover')
        return allFigures.filter((f) => crossoverSizes.includes(f.size) && f.kind !== 'raw');
    if (only === 'large')
        return allFigures.filter((f) => largeSizes.includes(f.size) && (f.kind === 'raw' || f.form === 'bulk'
                                                                          || f.kind === 'push'));
    const [kind, form, size] = only.split('/');
    return [{ kind, form, size: +size }];
}

const nameOf = (f) => f.kind === 'raw' ? `raw/${f.size}` : `${f.kind}/${f.form}/${f.size}`;

// Every figure of one size in rotating order, one unmeasured pass first
// (reported as .../first/...), in the form each figure names.
async function transfers(o, chosen, repetitions) {
    const sizes = [...new Set(chosen.map((f) => f.size))];
    for (const size of sizes) {
        await invoke(o.Bulk, 'prepare', size);
        const group = chosen.filter((f) => f.size === size);
        const values = new Map();
        for (const f of group)
            values.set(f, { first: {}, time: [], host: [], hostPeak: [], rendererPeak: [] });
        const reps = size >= 10 * 1024 * 1024 ? Math.max(3, Math.ceil(repetitions / 2)) : repetitions * 2;
        for (let rep = -1; rep < reps; ++rep) {
            const shift = (rep + 1) % group.length;
            for (const f of group.slice(shift).concat(group.slice(0, shift))) {
                if (f.form === 'bulk')
                    await invoke(o.WebEventDispatch, 'acceptBulk');
                else
                    await invoke(o.Bulk, 'channelForm');
                await invoke(o.Bulk, 'resetPeaks');
                const t0 = performance.now();
                const outcome = await hostTime(o, () => transferKinds[f.kind](o, size));
                const time = performance.now() - t0;
                const peaks = await invoke(o.Bulk, 'peaks');
                if (typeof outcome.result !== 'string' || new TextEncoder().encode(outcome.result).length !== size) {
                    errors.push(`${nameOf(f)}: the value is not the text`);
                    continue;
                }
                const v = values.get(f);
                const measured = { time, host: outcome.host / 1000, hostPeak: peaks[0], rendererPeak: peaks[1] };
                if (rep < 0) {
                    v.first = measured;
                    continue;
                }
                for (const key in measured)
                    v[key].push(measured[key]);
            }
        }
        for (const f of group) {
            const v = values.get(f);
            const name = nameOf(f);
            const units = { time: 'ms', host: 'ms', hostPeak: 'MB', rendererPeak: 'MB' };
            for (const key in units) {
                figure(`${name}/${key.toLowerCase()}`, units[key], v[key]);
                if (key in v.first)
                    figure(`${name}/first/${key.toLowerCase()}`, units[key], [v.first[key]]);
            }
        }
        o.Bulk.log(`transfers of ${size} B done`);
    }
    await invoke(o.Bulk, 'channelForm');
}

async function run(o) {
    const repetitions = await invoke(o.Bulk, 'repetitionCount');
    // A large answer is a bulk notice: its number is inside its body.
    o.WebEventDispatch.replyToWeb.connect((text) => value(text).then((answer) => {
        const waiting = answers.get(answer.deferred);
        answers.delete(answer.deferred);
        if (waiting)
            waiting(answer);
    }));
    // As kavri.js does once the host serves large texts.
    if (await invoke(o.WebEventDispatch, 'acceptBulk')) {
        await new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.open('GET', 'kavri-bulk:warm-up');
            request.onload = request.onerror = resolve;
            request.send();
        });
    }
    const only = await invoke(o.Bulk, 'only');
    if (!only)
        await uploads(o, repetitions);
    await transfers(o, only ? figuresOf(only) : allFigures, repetitions);
}

window.addEventListener('load', () => {
    new QWebChannel(qt.webChannelTransport, channel => {
        const o = channel.objects;
        run(o).then(() => {
            document.getElementById('state').textContent = 'done';
            o.Bulk.finish(JSON.stringify({ figures, errors }), errors.length === 0);
        }, failure => {
            errors.push(`the page failed: ${failure && failure.stack || failure}`);
            o.Bulk.finish(JSON.stringify({ figures, errors }), false);
        });
    });
});
