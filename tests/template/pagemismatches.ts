// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Calls of the template's command that do not match it: with the template's
// generated declarations, tsc --strict rejects every line marked "rejected".
async function templateMismatches(): Promise<void> {
    await kavri.request('app', 'greets', { name: 'Ada' }); // rejected: no such event
    await kavri.request('app', 'greet', { name: 7 }); // rejected: wrong argument type
    await kavri.request('app', 'greet', { nom: 'Ada' }); // rejected: wrong argument name
    const text: string = await kavri.request('app', 'greet', ['Ada']); // rejected: the answer is a Greeting
    const visits: number = (await kavri.request('app', 'greet', ['Ada'])).visits;
    console.log(text, visits);
}

templateMismatches();
