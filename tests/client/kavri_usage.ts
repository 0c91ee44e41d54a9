// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Compiled against kavri.d.ts (made from js/kavri.d.mts) by the kavri_dts test: the declarations must
// describe how pages use the client.
async function usage(): Promise<void> {
    await kavri.ready;
    const reply = await kavri.request<{ greeting: string }>('demo', 'greet', { name: 'Ada' });
    const greeting: string = reply.greeting;
    const nothing: undefined = await kavri.request<undefined>('demo', 'nothing');
    const later: number = await kavri.request<number>('jobs', 'count', undefined, { timeout: 5000 });
    const stored: number = await kavri.request<number>('files', 'store', { name: 'a.bin' },
                                                       { upload: new Blob(['abc']) });
    await kavri.request('files', 'store', undefined, { upload: new Uint8Array([1, 2, 3]) });

    const off: () => void = kavri.on<{ time: string }>('tick', (data, envelope) => {
        const module: string = envelope.module;
        const event: string = envelope.event;
        console.log(data === undefined ? '' : data.time, module, event);
    }, { module: 'clock' });
    off();
    // An envelope annotated with the type given, as pages wrote it before pushes had types.
    kavri.on<number>('count', (data: number | undefined, envelope: kavri.PushEnvelope<number>) => {
        console.log(data, envelope.data);
    });

    try {
        await kavri.request('demo', 'fail');
    } catch (e) {
        if (e instanceof kavri.KavriError) {
            const raw: unknown = e.error;
            const text: string = e.message;
            console.log(raw, text, e.module, e.event);
        }
    }

    const closed: string | null = await kavri.contextMenu('menu', { file: 'a.txt' }, { position: { x: 10, y: 20 } });
    const answered: boolean = await kavri.systemEvent('custom');
    kavri.titleBar.enabled = false;
    const regions: kavri.TitleBarRegion[] = kavri.titleBar.regions();
    const first: boolean | undefined = regions.length ? regions[0].status : undefined;
    const reported: boolean = await window.kavri.titleBar.update();
    console.log(greeting, nothing, later, closed, answered, first, reported);
}

usage();
