// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Typed calls of typesapp.cpp's commands through the ES module "kavri",
// augmented by the declarations written for it; the lines marked "rejected"
// must not compile, every other line must.
import { request, on, KavriError, commands } from 'kavri';

async function moduleCalls(): Promise<void> {
    const items: commands.Item[] = await request('shop', 'find', ['tea', 5]);
    const size: commands.Size = items.length ? items[0].size : 'small';
    on('restocked', (item) => console.log(item.name), { module: 'shop' });
    const state = await request<{ maximized: boolean }>('window', 'state');
    try {
        await request('shop', 'add', { item: { name: 'tea', size: 'large', tags: [] } });
    } catch (e) {
        if (e instanceof KavriError && e.code === 'EBUSY')
            console.log(e.message);
    }
    await request('shop', 'find', { query: 1 }); // rejected: wrong argument type
    await request('shop', 'lost', {}); // rejected: "shop has no command lost"
    on('restocked', (item) => { const price: number = item.price; console.log(price); }, { module: 'shop' }); // rejected: optional
    const count: string = await request('notes', 'count'); // rejected: wrong result use
    console.log(size, state.maximized, count);
}

moduleCalls();
