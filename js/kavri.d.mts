// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Type declarations for kavri.mjs, the page side of a Kavri application as
// an ES module: import { request, on } from "kavri". kavri.d.ts, the
// declarations of the classic script kavri.js, is made from this file when
// Kavri is built: every export here is a member of its namespace kavri.

/** Any value that survives JSON.stringify / JSON.parse. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** A push from a host module, as it arrived. */
export interface PushEnvelope<T = unknown> {
    /** The sending module's name, or "*" for a broadcast to every page. */
    module: string;
    event: string;
    /** Present exactly when the host sent data (null included). */
    data?: T;
}

export interface OnOptions {
    /** Only pushes from this module; "*" for broadcasts only. */
    module?: string;
}

/** Rejection of request() and contextMenu(), and of ready. */
export class KavriError extends Error {
    name: 'KavriError';
    /** The reply's raw "error" value. */
    readonly error: unknown;
    /** The module and event of the failed request, when there was one. */
    readonly module?: string;
    readonly event?: string;
    /**
     * The host's code for the failure (a CommandError's, such as
     * "ENOENT"), when it gave one: branch on it, not on the message.
     */
    readonly code?: string;
}

/**
 * The host's command modules, by module and event name: what each
 * command takes (`args`: its arguments by name, or in order) and gives
 * (`result`). Empty here; the declaration file Kavri generates from the
 * application's commands (kavri_generate_types in CMake) fills it, and
 * request() is then typed for those modules.
 */
export interface KavriCommands {}

/** The data and options request() takes for the command C. */
export type CommandRequest<C> = C extends { args: infer A }
    ? (undefined extends A ? [data?: A, options?: RequestOptions] : [data: A, options?: RequestOptions])
    : never;
/** What request() resolves with for the command C. */
export type CommandResult<C> = C extends { result: infer R } ? R : never;
/** Modules without generated types: any name but those of KavriCommands. */
export type UntypedModule<M extends string> = M extends keyof KavriCommands ? never : unknown;
/**
 * The event argument of request(): for a module with generated types one of
 * its commands, else any name. A name the module lacks is refused with a
 * type that says so ("files has no command serch").
 */
export type CommandName<M extends string, E extends string> = M extends keyof KavriCommands
    ? (E extends keyof KavriCommands[M] ? E : `${M} has no command ${E}`)
    : E;
/** The data and options of request(module M, event E). */
export type RequestArguments<M extends string, E extends string> = M extends keyof KavriCommands
    ? (E extends keyof KavriCommands[M] ? CommandRequest<KavriCommands[M][E]> : [data?: unknown, options?: RequestOptions])
    : [data?: unknown, options?: RequestOptions];
/** What request(module M, event E) resolves with; T for a module without generated types. */
export type RequestResult<T, M extends string, E extends string> = M extends keyof KavriCommands
    ? (E extends keyof KavriCommands[M] ? CommandResult<KavriCommands[M][E]> : T)
    : T;

/**
 * The pushes the host's command modules declare, by module and event name:
 * the type of each one's data (undefined for none). Empty here; the
 * declaration file Kavri generates (kavri_generate_types in CMake) fills it,
 * and on() is then typed for pushes from those modules.
 */
export interface KavriPushes {}
/**
 * The event argument of on(): for a module that declares its pushes one of
 * them, else any name. A name the module does not declare is refused with a
 * type that says so ("files pushes no progres").
 */
export type PushName<M extends string, E extends string> = M extends keyof KavriPushes
    ? (E extends keyof KavriPushes[M] ? E : `${M} pushes no ${E}`)
    : E;
/** The type of push E of module M as declared; T for an undeclared one. */
export type PushValue<T, M extends string, E extends string> = M extends keyof KavriPushes
    ? (E extends keyof KavriPushes[M] ? KavriPushes[M][E] : T)
    : T;
/** The data a handler of on() gets for push E of module M; T | undefined for an undeclared one. */
export type PushData<T, M extends string, E extends string> = M extends keyof KavriPushes
    ? (E extends keyof KavriPushes[M] ? KavriPushes[M][E] : T | undefined)
    : T | undefined;

/**
 * The window's state as the host's WindowModule answers its requests
 * ("state", "minimize", "maximize", "restore", "toggle-maximize",
 * "close") and pushes it as the event "state" whenever it changes.
 */
export interface WindowState {
    fullScreen: boolean;
    maximized: boolean;
    minimized: boolean;
}

/** One region as sent with "titlebar-hover", in view (CSS) pixels. */
export interface TitleBarRegion {
    /** true: the bar itself; false: a hole in it that stays clickable. */
    status: boolean;
    x: number;
    y: number;
    width: number;
    height: number;
    /** Present on the hole of the element marked data-kavri-maximize. */
    maximize?: true;
}

export interface TitleBar {
    /**
     * Elements marked data-kavri-titlebar are reported as the drag area;
     * inside them, elements marked data-kavri-no-drag, buttons, links,
     * form fields, [contenteditable] and role="button" stay clickable.
     * The one element marked data-kavri-maximize is the maximise button:
     * on Windows the host then offers the system's snap layouts over it
     * and maximises or restores the window when it is clicked.
     * Setting false stops the reports and makes the host drop its regions.
     */
    enabled: boolean;
    /** Reports the regions now; resolves with the host's answer (false when disabled). */
    update(): Promise<boolean>;
    /** The regions that would be reported now. Coordinates assume page zoom 1. */
    regions(): TitleBarRegion[];
}

/**
 * Resolves once the web channel is connected to the host; rejects with a
 * KavriError when there is no channel, or with "origin not allowed" when
 * the host's bridge does not answer this document.
 */
export const ready: Promise<void>;

export interface RequestOptions {
    /**
     * Milliseconds to wait for the answer; past them the request rejects
     * with a KavriError ("no answer within N ms"), the host is told that
     * nobody waits any more, and a late answer is ignored. No limit when left out.
     */
    timeout?: number;
    /**
     * Bytes that go with the request, such as a file the user dropped.
     * They are sent ahead in parts, and the module finds them as the
     * binary value "kavriUpload" of its envelope. The timeout starts
     * once they have all arrived.
     */
    upload?: Blob | ArrayBuffer | ArrayBufferView;
    /**
     * Aborting it rejects the request at once with a KavriError
     * ("request cancelled") and tells the host, whose answer then goes
     * nowhere. An aborted signal rejects without sending anything.
     */
    signal?: AbortSignal;
}

/**
 * Sends a request to a host module. `data` is left out of the envelope
 * when undefined. Resolves with the module's answer (undefined when it
 * answered nothing), also when the module answers later
 * (a DeferredReply on the host); rejects with a KavriError when the
 * module fails, drops the request ("request abandoned"), the timeout
 * passes or the signal aborts. For a module with generated types the event
 * must be one of its commands, and its data and answer have their types
 * (an unknown one is refused as "files has no command serch"); any other
 * module takes any event and data, and resolves with T.
 */
export function request<T = unknown, M extends string = string, E extends string = string>(
    module: M, event: CommandName<M, E>, ...rest: RequestArguments<M, E>): Promise<RequestResult<T, M, E>>;

/**
 * fetch() that also loads the application's own files from
 * kavri://app/, which the browser's fetch() cannot (Qt 5.15 and 6.4 do
 * not let it load a custom scheme); every other URL, such as a dev
 * server's, goes to the browser's fetch(). For kavri:, a file that is
 * missing or denied rejects with TypeError "Failed to fetch" (the scheme
 * has no 404), the Response has no `url`, and only GET and HEAD are
 * served.
 */
export function fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response>;

/**
 * Calls handler for every push named `event`; returns the unsubscribe
 * function. With `{ module }` naming a module that declares its pushes, the
 * event must be one of them and the data has its declared type.
 */
export function on<T = unknown, M extends string = string, E extends string = string>(
    event: PushName<M, E>,
    handler: (data: PushData<T, M, E>, envelope: PushEnvelope<PushValue<T, M, E>>) => void,
    options?: OnOptions & { module?: M }): () => void;

export interface ContextMenuOptions {
    /** Where the menu opens, in page (CSS) pixels of the viewport; at the cursor when left out. */
    position?: { x: number; y: number };
}

/**
 * Asks the module for its context menu. Resolves once the menu has
 * closed, with the chosen action's name (its object name, else its text
 * without mnemonics), or null when it was dismissed or the module added
 * no action. Rejects with a KavriError when the module failed to fill it.
 * The page keeps running while the menu is open.
 */
export function contextMenu(module: string, data?: unknown, options?: ContextMenuOptions): Promise<string | null>;

/** Sends a system event to the host; resolves with the host's boolean answer. */
export function systemEvent(event: string, data?: unknown): Promise<boolean>;

/** The title bar's reports to the host, on by default. */
export const titleBar: TitleBar;

/** Everything above in one object, the module's default export. */
declare const kavri: {
    readonly KavriError: typeof KavriError;
    readonly ready: typeof ready;
    readonly request: typeof request;
    readonly fetch: typeof fetch;
    readonly on: typeof on;
    readonly contextMenu: typeof contextMenu;
    readonly systemEvent: typeof systemEvent;
    readonly titleBar: typeof titleBar;
};
export default kavri;

declare global {
    /** The client, also the global kavri. */
    interface Window {
        kavri: typeof kavri;
    }
}
