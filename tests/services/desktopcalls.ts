// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The page's calls of the desktop services, typed by the generated
// declarations: compiles with tsc --strict.
async function desktopCalls(): Promise<void> {
    const id: number = await kavri.request('notification', 'show', {
        title: 'Build finished',
        body: '3 warnings',
        icon: 'dialog-information',
        actions: [{ id: 'open', label: 'Open log' }],
    });
    await kavri.request('notification', 'show', ['Plain']);
    await kavri.request('notification', 'close', { id });
    kavri.on('action', clicked => console.log(clicked?.action === 'default', clicked?.id), { module: 'notification' });
    kavri.on('closed', (gone?: kavri.commands.NotificationClosed) => console.log(gone?.reason), { module: 'notification' });

    const trayThere: boolean = await kavri.request('tray', 'available');
    if (trayThere) {
        await kavri.request('tray', 'show', { tooltip: 'Kavri', icon: 'mail-unread' });
        const items: kavri.commands.TrayItem[] = [
            { id: 'open', label: 'Open' },
            { kind: 'separator' },
            { id: 'mute', label: 'Mute', kind: 'check', checked: true },
            { id: 'later', label: 'Later', enabled: false },
        ];
        await kavri.request('tray', 'setMenu', { items });
        await kavri.request('tray', 'hide');
    }
    kavri.on('chosen', choice => console.log(choice?.id, choice?.checked), { module: 'tray' });
    kavri.on('activated', (click?: kavri.commands.TrayActivationReason) => console.log(click === 'double-click'), { module: 'tray' });
    kavri.on('second-start', later => console.log(later?.arguments.join(' ')), { module: 'instance' });

    const start: kavri.commands.InstanceStart = await kavri.request('instance', 'start');
    const args: string[] = start.arguments;
    const kind: kavri.commands.TrayItemKind = 'check';
    try {
        await kavri.request('notification', 'show', { title: '' });
    } catch (e) {
        if (e instanceof kavri.KavriError && e.code === 'EUNAVAILABLE')
            console.log(e.message);
    }
    console.log(args, start.directory, kind);
}

desktopCalls();
