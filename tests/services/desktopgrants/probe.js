// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Asks every desktop service once and reports the replies, in order, in
// the title; never through the bridge itself.
'use strict';

const requests = [
    { module: 'notification', event: 'close', data: { id: 0 } },
    { module: 'tray', event: 'hide' },
    { module: 'instance', event: 'start' },
];

function report(replies) {
    document.title = 'report ' + JSON.stringify({ href: location.href, replies });
}

if (typeof qt === 'undefined' || !qt.webChannelTransport) {
    report(null);
} else {
    new QWebChannel(qt.webChannelTransport, channel => {
        const dispatch = channel.objects.WebEventDispatch;
        const replies = [];
        const next = () => {
            if (replies.length === requests.length)
                return report(replies);
            dispatch.msgToQt(JSON.stringify(requests[replies.length]), reply => {
                replies.push(JSON.parse(reply));
                next();
            });
        };
        next();
    });
}
