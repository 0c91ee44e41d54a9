// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
'use strict';

const params = new URLSearchParams(location.search);
const windowId = Number(params.get('window') || 1);
const tourRole = params.get('tour'); // "1": drive the tour, "peer": a window it opened

const $ = (selector) => document.querySelector(selector);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
const text = (value) => (value === undefined ? '' : JSON.stringify(value));

// --- Bridge activity -------------------------------------------------------

const stats = { requests: 0, pushes: 0 };

function log(kind, line) {
    const item = document.createElement('li');
    const time = new Date().toLocaleTimeString([], { hour12: false });
    item.innerHTML = '<span class="time"></span><span class="kind"></span><span class="text"></span>';
    item.children[0].textContent = time;
    item.children[1].textContent = kind;
    item.children[1].classList.add(kind);
    item.children[2].textContent = line;
    item.title = line;
    const list = $('#log');
    list.prepend(item);
    while (list.children.length > 80)
        list.lastElementChild.remove();
    $('#log-count').textContent = String(stats.requests + stats.pushes);
    $('#stat-requests').textContent = String(stats.requests);
    $('#stat-pushes').textContent = String(stats.pushes);
}

async function call(module, event, data, options) {
    stats.requests += 1;
    log('request', `${module}.${event} ${text(data)}`);
    try {
        const result = await kavri.request(module, event, data, options);
        log('reply', `${module}.${event} → ${result === undefined ? '(nothing)' : text(result)}`);
        return result;
    } catch (error) {
        log('error', `${module}.${event} ✕ ${error.message}`);
        throw error;
    }
}

function listen(event, handler, options) {
    return kavri.on(event, (data, envelope) => {
        stats.pushes += 1;
        log('push', `${envelope.module} ⇢ ${event} ${text(data)}`);
        handler(data, envelope);
    }, options);
}

let toastTimer = 0;
function toast(message) {
    const element = $('#toast');
    element.textContent = message;
    element.classList.add('show');
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => element.classList.remove('show'), 2600);
}

function showResult(selector, ok, message) {
    const element = $(selector);
    element.textContent = message;
    element.classList.toggle('ok', ok);
    element.classList.toggle('error', !ok);
}

// --- Window ------------------------------------------------------------------

function applyState(state) {
    $('.titlebar').classList.toggle('maximized', Boolean(state.maximized));
    $('#btn-maximize').title = state.maximized ? 'Restore' : 'Maximise';
}

function showWindows(answer) {
    $('#stat-windows').textContent = String(answer.windows);
    return answer;
}

const windowActions = {
    minimize: () => call('window', 'minimize'),
    maximize: async () => {
        const state = await call('window', 'toggle-maximize');
        applyState(state);
        return state;
    },
    close: () => call('window', 'close'),
};

// --- Preferences ---------------------------------------------------------------

const darkQuery = matchMedia('(prefers-color-scheme: dark)');
let prefs = { theme: 'system', accent: '#3b6cf6' };

function applyPrefs(next) {
    prefs = Object.assign({}, prefs, next);
    const dark = prefs.theme === 'dark' || (prefs.theme === 'system' && darkQuery.matches);
    document.documentElement.dataset.theme = dark ? 'dark' : 'light';
    document.documentElement.style.setProperty('--accent', prefs.accent);
    for (const button of document.querySelectorAll('#theme-choice button'))
        button.classList.toggle('active', button.dataset.theme === prefs.theme);
    for (const button of document.querySelectorAll('#accent-choice button'))
        button.classList.toggle('active', button.dataset.accent === prefs.accent);
}
darkQuery.addEventListener('change', () => applyPrefs({}));

const setPrefs = (change) => call('prefs', 'set', change);

// --- Cards ---------------------------------------------------------------------

async function greet() {
    try {
        const answer = await call('demo', 'greet', { name: $('#greet-name').value });
        showResult('#request-result', true, answer.greeting);
        return answer;
    } catch (error) {
        showResult('#request-result', false, error.error && error.error.message ? error.error.message : error.message);
        throw error;
    }
}

async function divide() {
    const a = Number($('#div-a').value), b = Number($('#div-b').value);
    try {
        const answer = await call('demo', 'divide', { a: a, b: b });
        showResult('#request-result', true, `${a} ÷ ${b} = ${Number(answer.result.toFixed(6))}`);
        return answer;
    } catch (error) {
        showResult('#request-result', false, `Cannot divide: ${error.message}`);
        throw error;
    }
}

function showCounter(answer) {
    $('#counter-value').textContent = String(answer.value);
    $('#counter-via').textContent = answer.via ? `last counted via ${answer.via}` : 'not counted yet';
    return answer;
}
const countVia = (module) => call(module, 'count').then(showCounter);

let ticks = 0;
function onTick(tick) {
    ticks += 1;
    $('#clock-time').textContent = tick.time;
    $('#clock-date').textContent = `${tick.date} · tick #${tick.seq}`;
    $('#clock-meter').style.width = `${(tick.seq % 60) / 59 * 100}%`;
    const pulse = $('#clock-pulse');
    pulse.classList.add('on');
    setTimeout(() => pulse.classList.remove('on'), 80);
}

function onAnnounce(message) {
    const list = $('#messages');
    const empty = list.querySelector('.empty');
    if (empty)
        empty.remove();
    const item = document.createElement('li');
    item.innerHTML = '<span class="msg"></span><span class="from"></span>';
    item.children[0].textContent = message.text;
    item.children[1].textContent = `from window ${message.from}`;
    list.prepend(item);
    while (list.children.length > 4)
        list.lastElementChild.remove();
}

const broadcast = () => call('hub', 'broadcast', { text: $('#broadcast-text').value });

async function fileMenu(item) {
    for (const other of document.querySelectorAll('#files li'))
        other.classList.toggle('selected', other === item);
    try {
        return await kavri.contextMenu('menu', { file: item.dataset.file });
    } finally {
        item.classList.remove('selected');
    }
}

function onMenuAction(choice) {
    const message = `${choice.label} “${choice.file}”`;
    showResult('#menu-result', true, message);
    toast(message);
}

function wire() {
    let slowJob = null;
    kavri.on('progress', (data) => {
        if (slowJob && data)
            showResult('#slow-result', true, `Working… ${Math.round(100 * data.done / data.of)} %`);
    }, { module: 'slow' });
    $('#slow-work').addEventListener('click', async () => {
        if (slowJob)
            slowJob.abort();
        const job = slowJob = new AbortController();
        $('#slow-cancel').disabled = false;
        showResult('#slow-result', true, 'Working…');
        try {
            const answer = await call('slow', 'work', { ms: 2500 }, { signal: job.signal });
            showResult('#slow-result', true, `Done after ${answer.ms} ms`);
        } catch (error) {
            if (job === slowJob)
                showResult('#slow-result', false, error.message);
        } finally {
            if (job === slowJob) {
                slowJob = null;
                $('#slow-cancel').disabled = true;
            }
        }
    });
    $('#slow-cancel').addEventListener('click', () => {
        if (slowJob)
            slowJob.abort();
    });
    $('#btn-minimize').addEventListener('click', () => windowActions.minimize());
    $('#btn-maximize').addEventListener('click', () => windowActions.maximize());
    $('#btn-close').addEventListener('click', () => windowActions.close());
    $('#theme-toggle').addEventListener('click', () =>
        setPrefs({ theme: document.documentElement.dataset.theme === 'dark' ? 'light' : 'dark' }));
    $('#greet').addEventListener('click', () => greet().catch(() => {}));
    $('#greet-name').addEventListener('keydown', (event) => {
        if (event.key === 'Enter')
            greet().catch(() => {});
    });
    $('#divide').addEventListener('click', () => divide().catch(() => {}));
    $('#count-demo').addEventListener('click', () => countVia('demo'));
    $('#count-prefs').addEventListener('click', () => countVia('prefs'));
    $('#open-window').addEventListener('click', () => call('window', 'open').then(showWindows));
    $('#broadcast').addEventListener('click', () => broadcast());
    for (const button of document.querySelectorAll('#theme-choice button'))
        button.addEventListener('click', () => setPrefs({ theme: button.dataset.theme }));
    for (const button of document.querySelectorAll('#accent-choice button'))
        button.addEventListener('click', () => setPrefs({ accent: button.dataset.accent }));
    for (const item of document.querySelectorAll('#files li')) {
        item.addEventListener('contextmenu', (event) => {
            event.preventDefault();
            fileMenu(item);
        });
    }
    document.addEventListener('contextmenu', (event) => event.preventDefault());
    for (const link of document.querySelectorAll('.nav-item')) {
        link.addEventListener('click', () => {
            for (const other of document.querySelectorAll('.nav-item'))
                other.classList.toggle('active', other === link);
        });
    }

    listen('state', applyState, { module: 'window' });
    listen('tick', onTick, { module: 'clock' });
    listen('prefs', applyPrefs, { module: '*' });
    listen('announce', onAnnounce, { module: '*' });
    listen('menu-action', onMenuAction, { module: 'menu' });
}

// --- Tour ----------------------------------------------------------------------

function expect(condition, message) {
    if (!condition)
        throw new Error(message);
}

async function rejection(promise) {
    try {
        await promise;
    } catch (error) {
        return error;
    }
    throw new Error('the request was expected to fail');
}

function nextPush(event, module, timeout) {
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => { off(); reject(new Error(`no "${event}" push within ${timeout} ms`)); }, timeout);
        const off = kavri.on(event, (data, envelope) => { clearTimeout(timer); off(); resolve({ data, envelope }); }, { module });
    });
}

async function until(what, probe, timeout) {
    const end = Date.now() + timeout;
    for (;;) {
        const value = await probe();
        if (value)
            return value;
        if (Date.now() > end)
            throw new Error(`timed out waiting for ${what}`);
        await sleep(150);
    }
}

function centre(selector) {
    const rect = $(selector).getBoundingClientRect();
    return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) };
}

async function probe(point) {
    expect(await kavri.titleBar.update(), 'the host did not take the title-bar report');
    return (await call('window', 'probe', point)).caption;
}

const tourSteps = [
    ['ready', 'Channel connected', async () => {
        await kavri.ready;
        return 'WebEventDispatch reached';
    }],
    ['request', 'Request and reply', async () => {
        $('#greet-name').value = 'Ada';
        const answer = await greet();
        expect(answer.greeting === 'Hello, Ada!', `unexpected greeting ${text(answer)}`);
        return answer.greeting;
    }],
    ['request-error', 'Rejected with a string error', async () => {
        $('#div-b').value = '0';
        const error = await rejection(divide());
        expect(error instanceof kavri.KavriError, 'not a KavriError');
        expect(error.message === 'division by zero' && error.error === 'division by zero', error.message);
        $('#div-b').value = '7';
        await divide();
        return error.message;
    }],
    ['request-error-object', 'Rejected with an error object', async () => {
        $('#greet-name').value = '';
        const error = await rejection(greet());
        expect(error instanceof kavri.KavriError && error.error && error.error.code === 'empty-name',
               `unexpected error ${error.message}`);
        expect(error.message === JSON.stringify(error.error), 'message is not the error as text');
        $('#greet-name').value = 'Ada';
        await greet();
        return error.error.code;
    }],
    ['push', 'Clock pushes every second', async () => {
        const first = await nextPush('tick', 'clock', 5000);
        const second = await nextPush('tick', 'clock', 5000);
        expect(second.data.seq === first.data.seq + 1, `ticks ${first.data.seq} then ${second.data.seq}`);
        expect(second.envelope.module === 'clock', 'push not from clock');
        return `ticks #${first.data.seq}, #${second.data.seq}`;
    }],
    ['signal-module', 'SignalEventModule lambda', async () => {
        const pushed = nextPush('prefs', '*', 10000);
        const set = await setPrefs({ theme: 'dark' });
        expect(set.theme === 'dark', `set answered ${text(set)}`);
        expect((await pushed).data.theme === 'dark', 'no broadcast of the new preferences');
        const error = await rejection(setPrefs({ theme: 'purple' }));
        expect(error.message === 'unknown theme: purple', error.message);
        await nextFrame();
        await sleep(400);
        const back = nextPush('prefs', '*', 10000);
        await setPrefs({ theme: 'light' });
        await back;
        const got = await call('prefs', 'get');
        expect(got.theme === 'light', `get answered ${text(got)}`);
        return 'set, get, error, broadcast';
    }],
    ['share', 'Share consulted by two modules', async () => {
        const a = await countVia('demo');
        const b = await countVia('prefs');
        const c = await call('demo', 'counter');
        expect(a.via === 'demo' && b.via === 'prefs', `via ${a.via}, ${b.via}`);
        expect(b.value === a.value + 1 && c.value === b.value, `values ${a.value}, ${b.value}, ${c.value}`);
        return `counter ${a.value} → ${b.value}`;
    }],
    ['context-menu', 'Context menu filled by the host', async () => {
        const chosen = nextPush('menu-action', 'menu', 10000);
        let closed = false;
        const item = document.querySelector('#files li');
        const shown = fileMenu(item).then((action) => { closed = true; return action; });
        const choice = await chosen;
        const pushedWhileOpen = !closed;
        const action = await shown;
        expect(choice.data.file === 'Roadmap.md' && choice.data.action === 'duplicate', text(choice.data));
        expect(pushedWhileOpen, 'the choice arrived after the menu request had resolved');
        expect(action === 'duplicate', `the menu reported ${text(action)}`);
        return `${choice.data.label} ${choice.data.file}, reported as ${action}`;
    }],
    ['deferred', 'A slow module answers later', async () => {
        // The clock must go on ticking while the answer is on its way.
        let ticks = 0;
        const off = kavri.on('tick', () => { ticks += 1; }, { module: 'clock' });
        const started = performance.now();
        const answer = await call('slow', 'work', { ms: 2500 });
        const waited = performance.now() - started;
        off();
        expect(answer.done === true && answer.ms === 2500, `answered ${text(answer)}`);
        expect(ticks >= 1, `the clock ticked ${ticks} times while the module worked`);
        return `answered after ${Math.round(waited)} ms, ${ticks} ticks meanwhile`;
    }],
    ['command', 'Typed command and its refusals', async () => {
        const count = await countWords('typed words from the page');
        expect(count.words === 5 && count.bytes === 25, `counted ${text(count)}`);
        const refused = await countWordsRefusals();
        expect(refused.code === 'ETOOLONG', `the length failure came with the code ${refused.code}`);
        expect(refused.badData === 'bad data: /text: expected string, got number', refused.badData);
        return `${count.words} words; ${refused.code}; ${refused.badData}`;
    }],
    ['desktop-services', 'Notification, tray and one instance', async () => {
        const used = await useDesktopServices();
        expect(used.tooLong === 'ETOOLARGE', `a long title was refused with ${used.tooLong}`);
        expect(used.start.arguments.includes('--tour'), `started with ${text(used.start.arguments)}`);
        return `${used.notified}; ${used.tray}; ${used.start.arguments.length} arguments`;
    }],
    ['second-window', 'Second window', async () => {
        const opened = await call('window', 'open');
        expect(opened.windows === 2, `windows: ${opened.windows}`);
        await until('the second page', async () => (await call('tour', 'peers')).ready >= 1, 60000);
        return '2 windows';
    }],
    ['broadcast', 'Broadcast to all windows', async () => {
        $('#broadcast-text').value = 'Hello from the tour';
        const own = nextPush('announce', '*', 10000);
        const sent = await broadcast();
        expect(sent.pages === 2, `reached ${sent.pages} pages`);
        expect((await own).data.text === 'Hello from the tour', 'own page missed the broadcast');
        await until('the second window to answer', async () => (await call('hub', 'acks')).acks >= 1, 15000);
        return `${sent.pages} pages`;
    }],
    ['close-window', 'Close button', async () => {
        await until('the second window to close', async () => (await call('window', 'windows')).windows === 1, 15000);
        return 'second window closed itself';
    }],
    ['titlebar', 'Title bar regions', async () => {
        const bar = $('.titlebar').getBoundingClientRect();
        const status = $('#status').getBoundingClientRect();
        const cases = [
            ['empty bar', { x: Math.round(status.left - 40), y: Math.round(bar.top + bar.height / 2) }, true],
            ['app name', centre('.app-name'), true],
            ['close button', centre('#btn-close'), false],
            ['maximise button', centre('#btn-maximize'), false],
            ['theme button', centre('#theme-toggle'), false],
            ['content', centre('#card-requests h2'), false],
        ];
        for (const [name, point, caption] of cases) {
            const answer = await probe(point);
            expect(answer === caption, `${name} at ${point.x},${point.y}: caption ${answer}`);
        }
        return `${cases.length} points agree`;
    }],
    ['window-buttons', 'Minimise, maximise, restore', async () => {
        const statePush = nextPush('state', 'window', 10000);
        const maximized = await windowActions.maximize();
        expect(maximized.maximized === true, `maximise answered ${text(maximized)}`);
        expect((await statePush).data.maximized === true, 'no state push');
        await sleep(300);
        const restored = await windowActions.maximize();
        expect(restored.maximized === false, `restore answered ${text(restored)}`);
        const minimized = await windowActions.minimize();
        expect(minimized.minimized === true, `minimise answered ${text(minimized)}`);
        const back = await call('window', 'restore');
        expect(back.minimized === false && back.maximized === false, `restore answered ${text(back)}`);
        return 'all three answered';
    }],
];

async function runTour() {
    const card = $('#tour-card');
    card.hidden = false;
    const list = $('#tour-steps');
    const items = tourSteps.map(([, title]) => {
        const item = document.createElement('li');
        item.textContent = title;
        list.append(item);
        return item;
    });
    let failed = 0;
    for (let i = 0; i < tourSteps.length; i += 1) {
        const [id, title, run] = tourSteps[i];
        let ok = true, detail;
        try {
            detail = await run();
        } catch (error) {
            ok = false;
            failed += 1;
            detail = error.message;
        }
        items[i].classList.add(ok ? 'ok' : 'error');
        items[i].title = detail;
        await call('tour', 'step', { id: id, title: title, ok: ok, detail: String(detail) }).catch(() => {});
    }
    const summary = $('#tour-summary');
    summary.textContent = failed ? `${failed} of ${tourSteps.length} failed` : `all ${tourSteps.length} steps passed`;
    summary.classList.add(failed ? 'error' : 'ok');
    $('#overview').scrollTop = 0;
    $('#toast').classList.remove('show');
    await sleep(250);
    await nextFrame();
    await call('tour', 'finish', { steps: tourSteps.length, failed: failed });
}

async function runPeer() {
    kavri.on('announce', async () => {
        await call('hub', 'ack', { window: windowId });
        await sleep(300);
        await windowActions.close();
    }, { module: '*' });
    await call('tour', 'peer-ready', { window: windowId });
}

// --- Start ---------------------------------------------------------------------

async function start() {
    $('#window-badge').textContent = `Window ${windowId}`;
    applyPrefs({});
    wire();
    try {
        await kavri.ready;
    } catch (error) {
        $('#status').classList.add('down');
        $('#status-text').textContent = error.message;
        return;
    }
    $('#status').classList.add('up');
    $('#status-text').textContent = 'Connected to host';
    applyPrefs(await call('prefs', 'get'));
    applyState(await call('window', 'state'));
    showWindows(await call('window', 'windows'));
    showCounter(await call('demo', 'counter'));
    if (tourRole === '1')
        await runTour();
    else if (tourRole === 'peer')
        await runPeer();
}

start();
