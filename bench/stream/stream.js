// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
'use strict';

// Streams of small pushes through the bridge's signalToWeb (bridge), read as
// kavri.js reads it (a text of pushes sent in one turn is an array of their
// envelopes), and through a raw QWebChannel signal carrying each push's same
// text alone (raw), alternately in one run. The host sends as fast as the page takes them: bursts in each
// turn of its event loop while fewer than `window` are unacknowledged.
const stream = { count: 60000, burst: 250, window: 1500 };
const timeoutMs = 60000;

const figures = [];
const errors = [];

function invoke(object, method, ...args) {
    return new Promise(resolve => object[method](...args, resolve));
}

function figure(name, unit, values, extra) {
    figures.push(Object.assign({ name, unit, values }, extra || {}));
}

const now = () => performance.timeOrigin + performance.now();

// The host's wall clock less the page's, from the round trip that varied least.
async function clockOffset(control) {
    let best = null;
    for (let i = 0; i < 50; ++i) {
        const t0 = now();
        const host = await invoke(control, 'hostNow');
        const t1 = now();
        if (best === null || t1 - t0 < best.rtt)
            best = { rtt: t1 - t0, offset: host - (t0 + t1) / 2 };
    }
    return best.offset;
}

// One receiver per kind; a run arms it.
class Receiver {
    constructor(control, kind) {
        this.control = control;
        this.kind = kind;
        this.run = null;
        this.strays = 0;
    }

    receive(data) {
        const r = this.run;
        if (!r) {
            ++this.strays;
            return;
        }
        const seq = data[0];
        if (seq !== r.next)
            ++r.outOfOrder;
        r.next = seq + 1;
        const late = now() + this.offset - data[1];
        if (late > r.worstLatency)
            r.worstLatency = late;
        if (late > 16)
            ++r.late;
        ++r.received;
        if (r.received % r.ackEvery === 0 || r.received === r.count)
            this.control.ack(this.kind, r.received);
        if (r.received === r.count)
            r.resolve(now());
    }

    expect(count, ackEvery) {
        return new Promise(resolve => {
            const timer = setTimeout(() => resolve(null), timeoutMs);
            this.run = {
                count, ackEvery, received: 0, next: 0, outOfOrder: 0, worstLatency: 0, late: 0,
                resolve: t => { clearTimeout(timer); resolve(t); },
            };
        });
    }
}

async function streams(o, receivers, repetitions) {
    const results = {};
    for (const kind in receivers)
        results[kind] = { rate: [], worst: [], lost: 0, outOfOrder: 0, late: 0 };
    for (let rep = 0; rep < repetitions; ++rep) {
        const order = rep % 2 ? ['raw', 'bridge'] : ['bridge', 'raw'];
        for (const kind of order) {
            const receiver = receivers[kind];
            const arrival = receiver.expect(stream.count, stream.burst);
            const t0 = now();
            await invoke(o.StreamControl, 'start', kind, stream.count, stream.burst, stream.window);
            const last = await arrival;
            const r = receiver.run;
            receiver.run = null;
            const res = results[kind];
            res.lost += stream.count - r.received;
            res.outOfOrder += r.outOfOrder;
            res.late += r.late;
            res.worst.push(r.worstLatency);
            if (last !== null)
                res.rate.push(stream.count * 1000 / (last - t0));
            await invoke(o.StreamControl, 'stop');
        }
    }
    for (const kind in results) {
        const res = results[kind];
        figure(`stream/${kind}/100`, 'push/s', res.rate,
               { lost: res.lost, outOfOrder: res.outOfOrder, late: res.late, higherIsBetter: true });
        figure(`streamlatency/${kind}/100`, 'ms', res.worst);
        if (res.lost || res.outOfOrder)
            errors.push(`stream/${kind}: ${res.lost} lost, ${res.outOfOrder} out of order`);
    }
}

// One push at a time, each sent once the page has the one before: its latency alone.
async function lonePushes(o, receivers, repetitions) {
    const worst = { bridge: [], raw: [] };
    const median = { bridge: [], raw: [] };
    for (let rep = 0; rep < repetitions; ++rep) {
        const order = rep % 2 ? ['raw', 'bridge'] : ['bridge', 'raw'];
        for (const kind of order) {
            const receiver = receivers[kind];
            const lat = [];
            for (let i = 0; i < 200; ++i) {
                const arrival = receiver.expect(1, 1);
                await invoke(o.StreamControl, 'sendOne', kind, 0);
                const t = await arrival;
                if (t === null) {
                    errors.push(`lone/${kind}: a push never came`);
                    break;
                }
                lat.push(receiver.run.worstLatency);
                receiver.run = null;
            }
            lat.sort((a, b) => a - b);
            median[kind].push(lat[lat.length >> 1]);
            worst[kind].push(lat[lat.length - 1]);
        }
    }
    for (const kind in median)
        figure(`lone/${kind}/100`, 'ms', median[kind]);
}

async function run(o) {
    const repetitions = await invoke(o.StreamControl, 'repetitionCount');
    const receivers = {
        bridge: new Receiver(o.StreamControl, 'bridge'),
        raw: new Receiver(o.StreamControl, 'raw'),
    };
    o.WebEventDispatch.signalToWeb.connect((text) => {
        const pushes = JSON.parse(text);
        if (Array.isArray(pushes)) {
            for (let i = 0; i < pushes.length; ++i)
                receivers.bridge.receive(pushes[i].data);
        } else {
            receivers.bridge.receive(pushes.data);
        }
    });
    o.RawChannel.push.connect((text) => receivers.raw.receive(JSON.parse(text).data));
    const offset = await clockOffset(o.StreamControl);
    receivers.bridge.offset = receivers.raw.offset = offset;
    await lonePushes(o, receivers, repetitions);
    await streams(o, receivers, repetitions);
    for (const kind in receivers) {
        if (receivers[kind].strays)
            errors.push(`${kind}: ${receivers[kind].strays} pushes came outside a run`);
    }
}

window.addEventListener('load', () => {
    new QWebChannel(qt.webChannelTransport, channel => {
        const o = channel.objects;
        run(o).then(() => {
            document.getElementById('state').textContent = 'done';
            o.StreamControl.finish(JSON.stringify({ figures, errors }), errors.length === 0);
        }, failure => {
            errors.push(`the page failed: ${failure && failure.stack || failure}`);
            o.StreamControl.finish(JSON.stringify({ figures, errors }), false);
        });
    });
});
