// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A DevTools endpoint in front of the application's that hands key events
// to the application's test input instead: the web engine of Qt 5.15 never
// answers Input.dispatchKeyEvent, and every input of the page waits behind
// the first one. Everything else passes as it came. Plain Node: the
// WebSocket framing is the little of RFC 6455 that DevTools uses.
import { createHash, randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import net from 'node:net';

const GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
// Above any id Playwright gets to in a run, below DevTools' 2^31 limit.
const OWN_IDS = 2000000000;
const TEXT = 1;
const CLOSE = 8;

// The frames of one direction of a connection, as whole messages.
class Frames {
    constructor(onMessage) {
        this.buffer = Buffer.alloc(0);
        this.parts = [];
        this.opcode = 0;
        this.onMessage = onMessage;
    }

    push(chunk) {
        this.buffer = this.buffer.length ? Buffer.concat([this.buffer, chunk]) : chunk;
        for (;;) {
            const b = this.buffer;
            if (b.length < 2)
                return;
            let length = b[1] & 0x7f;
            let at = 2;
            if (length === 126) {
                if (b.length < 4)
                    return;
                length = b.readUInt16BE(2);
                at = 4;
            } else if (length === 127) {
                if (b.length < 10)
                    return;
                length = Number(b.readBigUInt64BE(2));
                at = 10;
            }
            const masked = (b[1] & 0x80) !== 0;
            const end = at + (masked ? 4 : 0) + length;
            if (b.length < end)
                return;
            let payload = b.subarray(end - length, end);
            if (masked) {
                const mask = b.subarray(at, at + 4);
                payload = Buffer.from(payload);
                for (let i = 0; i < payload.length; ++i)
                    payload[i] ^= mask[i & 3];
            }
            this.buffer = b.subarray(end);
            const fin = (b[0] & 0x80) !== 0;
            const opcode = b[0] & 0x0f;
            if (opcode >= 8) {
                this.onMessage(opcode, payload);
                continue;
            }
            if (opcode !== 0)
                this.opcode = opcode;
            this.parts.push(payload);
            if (fin) {
                const message = Buffer.concat(this.parts);
                this.parts = [];
                this.onMessage(this.opcode, message);
            }
        }
    }
}

// A frame as a client (masked) or a server (not) sends it.
function frame(opcode, payload, masked) {
    const length = payload.length;
    const header = length < 126 ? 2 : length < 65536 ? 4 : 10;
    const out = Buffer.alloc(header + (masked ? 4 : 0) + length);
    out[0] = 0x80 | opcode;
    if (length < 126) {
        out[1] = length;
    } else if (length < 65536) {
        out[1] = 126;
        out.writeUInt16BE(length, 2);
    } else {
        out[1] = 127;
        out.writeBigUInt64BE(BigInt(length), 2);
    }
    if (!masked) {
        payload.copy(out, header);
        return out;
    }
    out[1] |= 0x80;
    const mask = randomBytes(4);
    mask.copy(out, header);
    for (let i = 0; i < length; ++i)
        out[header + 4 + i] = payload[i] ^ mask[i & 3];
    return out;
}

// The application's test input: one JSON line per key, answered in order.
class TestInput {
    constructor(path) {
        this.path = path;
        this.socket = null;
        this.pending = new Map();
        this.nextId = 1;
        this.buffer = '';
    }

    connect() {
        if (this.socket)
            return;
        this.socket = net.connect(this.path);
        this.socket.setEncoding('utf8');
        this.socket.on('data', (text) => {
            this.buffer += text;
            for (let end; (end = this.buffer.indexOf('\n')) >= 0;) {
                const line = this.buffer.slice(0, end);
                this.buffer = this.buffer.slice(end + 1);
                let reply;
                try { reply = JSON.parse(line); } catch { continue; }
                const waiting = this.pending.get(reply.id);
                if (waiting) {
                    this.pending.delete(reply.id);
                    waiting(reply.error);
                }
            }
        });
        const fail = (error) => {
            for (const waiting of this.pending.values())
                waiting(`the test input closed${error ? ` (${error.message})` : ''}`);
            this.pending.clear();
            this.socket = null;
        };
        this.socket.on('error', fail);
        this.socket.on('close', () => fail());
    }

    // Resolves with undefined when the page has the key, or with the refusal.
    key(fields) {
        this.connect();
        const id = this.nextId++;
        return new Promise((resolve) => {
            this.pending.set(id, resolve);
            this.socket.write(`${JSON.stringify({ id, ...fields })}\n`);
        });
    }

    close() {
        if (this.socket)
            this.socket.destroy();
    }
}

// Why a page is marked in its own world: the application finds the view
// that shows it by the mark.
const markExpression = (mark) => `Object.defineProperty(window, Symbol.for('kavri.testInput'), `
    + `{ value: ${JSON.stringify(mark)}, configurable: true }), 0`;

function proxyConnection(client, head, upstream, input) {
    const own = new Map();
    let nextOwn = OWN_IDS;
    const marked = new Set();
    const toClient = (message) => client.write(frame(TEXT, Buffer.from(JSON.stringify(message)), false));
    const toUpstream = (message) => upstream.write(frame(TEXT, Buffer.from(JSON.stringify(message)), true));
    const ask = (sessionId, method, params) => new Promise((resolve) => {
        const id = nextOwn++;
        own.set(id, resolve);
        toUpstream({ id, sessionId, method, params });
    });

    const mark = async (sessionId) => {
        const reply = await ask(sessionId, 'Runtime.evaluate', { expression: markExpression(sessionId) });
        if (reply.error || reply.result.exceptionDetails)
            return `the page could not be marked: ${reply.error ? reply.error.message : reply.result.exceptionDetails.text}`;
        marked.add(sessionId);
        return undefined;
    };

    // DevTools' fields as the application reads them; a key it cannot
    // deliver is refused to the caller with the application's reason.
    const dispatchKey = async ({ id, sessionId, params }) => {
        const fields = {
            page: sessionId, type: params.type, key: params.key ?? '', code: params.code ?? '',
            text: params.text ?? '', modifiers: params.modifiers ?? 0, autoRepeat: params.autoRepeat ?? false,
            location: params.location ?? 0,
        };
        let error = marked.has(sessionId) ? undefined : await mark(sessionId);
        if (!error) {
            error = await input.key(fields);
            // A page reloaded since, in a view the application had not met yet.
            if (error && error.startsWith('no page has the mark') && !(await mark(sessionId)))
                error = await input.key(fields);
        }
        if (error)
            toClient({ id, sessionId, error: { code: -32000, message: `kavri test input: ${error}` } });
        else
            toClient({ id, sessionId, result: {} });
    };

    const fromClient = new Frames((opcode, payload) => {
        if (opcode === TEXT) {
            let message = null;
            try { message = JSON.parse(payload.toString('utf8')); } catch { /* passed on as it came */ }
            if (message && message.method === 'Input.dispatchKeyEvent' && message.sessionId) {
                dispatchKey(message);
                return;
            }
        }
        upstream.write(frame(opcode, payload, true));
        if (opcode === CLOSE)
            upstream.end();
    });
    const fromUpstream = new Frames((opcode, payload) => {
        if (opcode === TEXT && own.size) {
            // DevTools writes the id first; the small answers of the marking are read whole otherwise.
            const leading = /^\{"id":(\d+)/.exec(payload.subarray(0, 24).toString('latin1'));
            let id = leading ? Number(leading[1]) : null;
            if (id === null && payload.length < 65536) {
                try { id = JSON.parse(payload.toString('utf8')).id ?? null; } catch { /* not ours */ }
            }
            if (id !== null && own.has(id)) {
                const resolve = own.get(id);
                own.delete(id);
                resolve(JSON.parse(payload.toString('utf8')));
                return;
            }
        }
        client.write(frame(opcode, payload, false));
        if (opcode === CLOSE)
            client.end();
    });
    client.on('data', (chunk) => fromClient.push(chunk));
    upstream.on('data', (chunk) => fromUpstream.push(chunk));
    const end = () => {
        client.destroy();
        upstream.destroy();
    };
    client.on('close', end);
    upstream.on('close', end);
    client.on('error', end);
    upstream.on('error', end);
    if (head && head.length)
        fromClient.push(head);
}

// Opens the WebSocket at path on the application's endpoint; resolves with
// the socket and what came after the handshake.
function openUpstream(target, path) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(Number(target.port), target.hostname);
        const key = randomBytes(16).toString('base64');
        let received = Buffer.alloc(0);
        socket.on('error', reject);
        socket.on('connect', () => socket.write(`GET ${path} HTTP/1.1\r\nHost: ${target.host}\r\n`
            + `Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\n`
            + 'Sec-WebSocket-Version: 13\r\n\r\n'));
        const onData = (chunk) => {
            received = Buffer.concat([received, chunk]);
            const end = received.indexOf('\r\n\r\n');
            if (end < 0)
                return;
            // Paused until the connection's reader is there: nothing is lost in between.
            socket.pause();
            socket.off('data', onData);
            socket.off('error', reject);
            const status = received.subarray(0, received.indexOf('\r\n')).toString('latin1');
            if (!/^HTTP\/1\.1 101/.test(status)) {
                socket.destroy();
                reject(new Error(`the endpoint refused the WebSocket: ${status}`));
                return;
            }
            resolve({ socket, rest: received.subarray(end + 4) });
        };
        socket.on('data', onData);
    });
}

/**
 * Serves endpoint (the application's http://127.0.0.1:PORT) with its keys
 * sent to the test input at inputPath; resolves with
 * { endpoint, close() }.
 */
export function startKeyProxy(endpoint, inputPath) {
    const target = new URL(endpoint);
    const input = new TestInput(inputPath);
    const sockets = new Set();
    let own = '';
    const server = createServer(async (request, response) => {
        try {
            const upstream = await fetch(new URL(request.url, target));
            const body = (await upstream.text()).split(`ws://${target.host}/`).join(`ws://${own}/`);
            response.writeHead(upstream.status, { 'Content-Type': upstream.headers.get('content-type') ?? 'application/json' });
            response.end(body);
        } catch (error) {
            response.writeHead(502, { 'Content-Type': 'text/plain' });
            response.end(`kavri/playwright: the application's endpoint did not answer: ${error.message}`);
        }
    });
    server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
    });
    server.on('upgrade', async (request, client, head) => {
        const key = request.headers['sec-websocket-key'];
        let upstream;
        try {
            if (!key)
                throw new Error('no Sec-WebSocket-Key');
            upstream = await openUpstream(target, request.url);
        } catch (error) {
            client.end(`HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/plain\r\n\r\n${error.message}\n`);
            return;
        }
        sockets.add(upstream.socket);
        upstream.socket.on('close', () => sockets.delete(upstream.socket));
        const accept = createHash('sha1').update(key + GUID).digest('base64');
        client.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
            + `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
        proxyConnection(client, head, upstream.socket, input);
        if (upstream.rest.length)
            upstream.socket.emit('data', upstream.rest);
        upstream.socket.resume();
    });
    return new Promise((resolve, reject) => {
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            own = `127.0.0.1:${server.address().port}`;
            resolve({
                endpoint: `http://${own}`,
                close() {
                    input.close();
                    for (const socket of sockets)
                        socket.destroy();
                    server.close();
                },
            });
        });
    });
}
