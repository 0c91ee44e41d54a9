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

// Reads a reply that may be a notice of the bulk scheme.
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

const answerSizes = [100 * 1024, 1024 * 1024, 10 * 1024 * 1024, 50 * 1024 * 1024];

async function largeAnswers(o, repetitions) {
    const kinds = ['channel', 'bulk'];
    for (const size of answerSizes) {
        const values = {};
        for (const kind of kinds)
            values[kind] = { time: [], host: [], hostPeak: [], rendererPeak: [] };
        const reps = size >= 10 * 1024 * 1024 ? Math.max(3, Math.ceil(repetitions / 2)) : repetitions * 4;
        for (let rep = -1; rep < reps; ++rep) {
            for (const kind of rep % 2 ? kinds : kinds.slice().reverse()) {
                if (kind === 'bulk')
                    await invoke(o.WebEventDispatch, 'acceptBulk');
                else
                    await invoke(o.Bulk, 'channelForm');
                await invoke(o.Bulk, 'resetPeaks');
                const t0 = performance.now();
                const outcome = await hostTime(o, async () => {
                    const text = await invoke(o.WebEventDispatch, 'msgToQtSwapped',
                                              swapText(JSON.stringify({ module: 'sink', event: 'make', data: size })));
                    return (await value(text)).data;
                });
                const time = performance.now() - t0;
                const peaks = await invoke(o.Bulk, 'peaks');
                if (typeof outcome.result !== 'string' || outcome.result.length !== size) {
                    errors.push(`answer/${kind}/${size}: the value is not the text`);
                    continue;
                }
                if (rep < 0)
                    continue;
                values[kind].time.push(time);
                values[kind].host.push(outcome.host / 1000);
                values[kind].hostPeak.push(peaks[0]);
                values[kind].rendererPeak.push(peaks[1]);
            }
        }
        for (const kind of kinds) {
            const v = values[kind];
            figure(`answer/${kind}/${size}/time`, 'ms', v.time);
            figure(`answer/${kind}/${size}/host`, 'ms', v.host);
            figure(`answer/${kind}/${size}/hostpeak`, 'MB', v.hostPeak);
            figure(`answer/${kind}/${size}/rendererpeak`, 'MB', v.rendererPeak);
        }
        o.Bulk.log(`answers of ${size} B done`);
    }
    await invoke(o.Bulk, 'channelForm');
}

async function run(o) {
    const repetitions = await invoke(o.Bulk, 'repetitionCount');
    o.WebEventDispatch.replyToWeb.connect((text) => {
        const answer = JSON.parse(text);
        const waiting = answers.get(answer.deferred);
        answers.delete(answer.deferred);
        if (waiting)
            waiting(answer);
    });
    await uploads(o, repetitions);
    await largeAnswers(o, repetitions);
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
