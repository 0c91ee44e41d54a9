// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Calls that do not match typesapp.cpp's commands and pushes: tsc --strict
// must reject every line marked "rejected", and no other line; where the
// mark quotes a text, tsc's message for the line must hold it.
async function mismatches(): Promise<void> {
    await kavri.request('shop', 'search', { query: 'tea' }); // rejected: "shop has no command search"
    await kavri.request('shop', 'find', { query: 5 }); // rejected: wrong argument type
    await kavri.request('shop', 'find', ['tea', '5']); // rejected: wrong argument type, in order
    await kavri.request('shop', 'find', { limit: 5 }); // rejected: a required argument left out
    await kavri.request('shop', 'find', { query: 'tea', limt: 5 }); // rejected: an argument it does not take
    await kavri.request('shop', 'find'); // rejected: no arguments at all
    await kavri.request('shop', 'add', { item: { name: 'tea', size: 'huge', tags: [] } }); // rejected: enum
    await kavri.request('shop', 'add', { item: { name: 'tea', tags: [] } }); // rejected: struct field left out
    await kavri.request('shop', 'clear', { all: true }); // rejected: takes nothing
    const names: string[] = await kavri.request('shop', 'find', ['tea']); // rejected: wrong result use
    const price: number = (await kavri.request('shop', 'future', [1])).price; // rejected: optional member
    const count: number = (await kavri.request('shop', 'shelf', [1, 'top'])).counts['tea']; // rejected: may be null
    await kavri.request('notes', 'count', { extra: 1 }); // rejected: takes nothing
    await kavri.request('shop', 'later', { count: 1 }, { timeout: 'soon' }); // rejected: options
    kavri.on('restock', () => {}, { module: 'shop' }); // rejected: "shop pushes no restock"
    kavri.on('restocked', (item: number) => console.log(item), { module: 'shop' }); // rejected: wrong data type
    kavri.on('queue', (length) => { const n: number = length; console.log(n); }, { module: 'shop' }); // rejected: null
    console.log(names, price, count);
}

mismatches();
