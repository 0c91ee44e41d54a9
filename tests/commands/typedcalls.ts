// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Typed calls of typesapp.cpp's commands: compiles with tsc --strict.
async function typedCalls(): Promise<void> {
    const items: kavri.commands.Item[] = await kavri.request('shop', 'find', { query: 'tea' });
    const more = await kavri.request('shop', 'find', ['tea', 5]);
    const size: kavri.commands.Size = more.length ? more[0].size : 'large';
    const price: number | undefined = items.length ? items[0].price : undefined;
    const added: boolean = await kavri.request('shop', 'add', { item: { name: 'tea', size: 'small', tags: [] } });
    const stock: Record<string, number> = await kavri.request('shop', 'stock');
    const shelf = await kavri.request('shop', 'shelf', [undefined, 'top'], { timeout: 100 });
    const count: number | null = shelf.counts['tea'];
    const slot: kavri.commands.Item | null = shelf.places[0];
    await kavri.request('shop', 'shelf', { name: 'top' });
    await kavri.request('shop', 'clear');
    await kavri.request('shop', 'clear', {});
    const cost: number | undefined = await kavri.request('shop', 'price', ['tea']);
    const later: unknown = await kavri.request('shop', 'later', { count: 1 });
    const item: kavri.commands.Item = await kavri.request('shop', 'future', [1]);
    const value: unknown = await kavri.request('shop', 'anything', { value: [1, 'two'] });
    const notes: number = await kavri.request('notes', 'count');
    // Modules without generated types keep the untyped form.
    const state = await kavri.request<{ maximized: boolean }>('window', 'state');
    try {
        await kavri.request('shop', 'find', { query: '' });
    } catch (e) {
        if (e instanceof kavri.KavriError && e.code === 'ENOENT')
            console.log(e.message);
    }
    // Declared pushes have their data's type; others, and any module's
    // when no module is named, keep unknown.
    kavri.on('restocked', (restocked, envelope) => {
        const name: string = restocked.name;
        const also: kavri.commands.Item | undefined = envelope.data;
        console.log(name, also);
    }, { module: 'shop' });
    kavri.on('closing', (nothing) => { const none: undefined = nothing; console.log(none); }, { module: 'shop' });
    kavri.on('queue', (length) => { const n: number | null = length; console.log(n); }, { module: 'shop' });
    kavri.on<number>('tick', (tick) => { const t: number | undefined = tick; console.log(t); }, { module: 'notes' });
    kavri.on('restocked', (anything) => { const u: unknown = anything; console.log(u); });
    console.log(size, price, added, stock, count, slot, cost, later, item, value, notes, state.maximized);
}

typedCalls();
