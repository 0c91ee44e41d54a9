// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Type declarations for kavri.js, the page side of a Kavri application.
// kavri.js defines the global `kavri` (and module.exports where a bundler
// provides it); it needs Qt's qwebchannel.js loaded before it.

declare namespace kavri {
    /** Any value that survives JSON.stringify / JSON.parse. */
    type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

    /** A push from a host module, as it arrived. */
    interface PushEnvelope<T = unknown> {
        /** The sending module's name, or "*" for a broadcast to every page. */
        module: string;
        event: string;
        /** Present exactly when the host sent data (null included). */
        data?: T;
    }

    interface OnOptions {
        /** Only pushes from this module; "*" for broadcasts only. */
        module?: string;
    }

    /** Rejection of request() and contextMenu(), and of ready. */
    class KavriError extends Error {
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
    interface KavriCommands {}

    /** The data and options request() takes for the command C. */
    type CommandRequest<C> = C extends { args: infer A }
        ? (undefined extends A ? [data?: A, options?: RequestOptions] : [data: A, options?: RequestOptions])
        : never;
    /** What request() resolves with for the command C. */
    type CommandResult<C> = C extends { result: infer R } ? R : never;
    /** Modules without generated types: any name but those of KavriCommands. */
    type UntypedModule<M extends string> = M extends keyof KavriCommands ? never : unknown;

    /**
     * The window's state as the host's WindowModule answers its requests
     * ("state", "minimize", "maximize", "restore", "toggle-maximize",
     * "close") and pushes it as the event "state" whenever it changes.
     */
    interface WindowState {
        fullScreen: boolean;
        maximized: boolean;
        minimized: boolean;
    }

    /** One region as sent with "titlebar-hover", in view (CSS) pixels. */
    interface TitleBarRegion {
        /** true: the bar itself; false: a hole in it that stays clickable. */
        status: boolean;
        x: number;
        y: number;
        width: number;
        height: number;
        /** Present on the hole of the element marked data-kavri-maximize. */
        maximize?: true;
    }

    interface TitleBar {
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
    const ready: Promise<void>;

    interface RequestOptions {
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
     * passes or the signal aborts.
     */
    function request<M extends keyof KavriCommands, E extends keyof KavriCommands[M]>(
        module: M, event: E, ...rest: CommandRequest<KavriCommands[M][E]>): Promise<CommandResult<KavriCommands[M][E]>>;
    /**
     * Sends a request to a module that has no generated types. With
     * generated types, their modules take only the typed form above.
     */
    function request<T = unknown, M extends string = string>(module: M & UntypedModule<M>, event: string, data?: unknown,
                                                            options?: RequestOptions): Promise<T>;

    /**
     * fetch() that also loads the application's own files from
     * kavri://app/, which the browser's fetch() cannot (Qt 5.15 and 6.4 do
     * not let it load a custom scheme); every other URL, such as a dev
     * server's, goes to the browser's fetch(). For kavri:, a file that is
     * missing or denied rejects with TypeError "Failed to fetch" (the scheme
     * has no 404), the Response has no `url`, and only GET and HEAD are
     * served.
     */
    function fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response>;

    /** Calls handler for every push named `event`; returns the unsubscribe function. */
    function on<T = unknown>(event: string,
                             handler: (data: T | undefined, envelope: PushEnvelope<T>) => void,
                             options?: OnOptions): () => void;

    interface ContextMenuOptions {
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
    function contextMenu(module: string, data?: unknown, options?: ContextMenuOptions): Promise<string | null>;

    /** Sends a system event to the host; resolves with the host's boolean answer. */
    function systemEvent(event: string, data?: unknown): Promise<boolean>;

    /** The title bar's reports to the host, on by default. */
    const titleBar: TitleBar;
}

interface Window {
    kavri: typeof kavri;
}
