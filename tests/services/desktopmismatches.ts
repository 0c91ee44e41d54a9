// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Calls that do not match the services: tsc --strict must reject every line
// marked "rejected", and no other line.
async function desktopMismatches(): Promise<void> {
    await kavri.request('notification', 'show', { body: 'no title' }); // rejected: the title is required
    await kavri.request('notification', 'show', { title: 'x', actions: [{ id: 'a' }] }); // rejected: an action's label
    await kavri.request('notification', 'close', { id: '7' }); // rejected: an id is a number
    await kavri.request('notification', 'notify', { title: 'x' }); // rejected: no such command
    await kavri.request('tray', 'setMenu', { items: [{ id: 'a', kind: 'submenu' }] }); // rejected: no such kind
    const shown: string = await kavri.request('tray', 'available'); // rejected: answers a boolean
    const first: number = (await kavri.request('instance', 'start')).arguments; // rejected: a string array
    kavri.on('chosen', (choice?: { id: number }) => console.log(choice), { module: 'tray' }); // rejected: an id is a string
    kavri.on('closed', gone => console.log(gone?.reason === 'timeout'), { module: 'notification' }); // rejected: no such reason
    console.log(shown, first);
}

desktopMismatches();
