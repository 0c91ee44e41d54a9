// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What any document can try with the bridge: a module's secret, a system
// event, the pushes. ROLE names the document; the result goes to the title
// (top level) or to the parent (frames), never through the bridge itself.
'use strict';

function report(result) {
    result.role = ROLE;
    result.href = location.href;
    const text = JSON.stringify(result);
    if (window.top === window)
        document.title = 'report ' + text;
    else
        parent.postMessage(text, '*');
}

if (typeof qt === 'undefined' || !qt.webChannelTransport) {
    report({ transport: false });
} else {
    new QWebChannel(qt.webChannelTransport, channel => {
        const dispatch = channel.objects.WebEventDispatch;
        let pushes = 0;
        dispatch.signalToWeb.connect(() => ++pushes);
        const request = JSON.stringify({ module: 'secret', event: 'get', data: ROLE });
        dispatch.msgToQt(request, reply => {
            dispatch.sysmsgToQt(JSON.stringify({ event: ROLE }), handled => {
                // Long enough for several of the host's pushes.
                setTimeout(() => report({ transport: true, reply, handled, pushes }), 200);
            });
        });
    });
}
