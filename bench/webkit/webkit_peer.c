// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A yardstick from another engine: WebKitGTK's script-message handler with
// reply echoing a 1 MB text, timed in the page as kavri_bench_requests
// times kavri.request() echoing the same text. The host reads the text as
// a C string and answers a new string made from it, as an application's
// handler would. Writes {"figures":[{"name":"echo/webkit/1048576",...}]}.
// Usage: kavri_bench_webkit [--repetitions N] [--out FILE]

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A template: main puts the count in place of REPETITIONS. The loop runs once more than asked and
// drops the first round as a warm-up, so 5 repetitions make 6 echoes and 5 values. Each time is
// taken before the length check and scaled from milliseconds to microseconds. The payload is
// 1048576 UTF-16 units, slightly more in UTF-8 because of the accented letter. Success and failure
// both report through "done", so either ends the program.
static const char page[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><script>\n"
    "function payload(bytes) {\n"
    "  const words = 'lorem ipsum dolor sit amet caf\\u00e9 consectetur adipiscing elit ';\n"
    "  let text = '';\n"
    "  while (text.length < bytes) text += words;\n"
    "  return text.slice(0, bytes);\n"
    "}\n"
    "async function run(repetitions) {\n"
    "  const data = payload(1048576);\n"
    "  const values = [];\n"
    "  for (let rep = 0; rep < repetitions + 1; ++rep) {\n"
    "    const t0 = performance.now();\n"
    "    const got = await window.webkit.messageHandlers.echo.postMessage(data);\n"
    "    if (rep > 0) values.push((performance.now() - t0) * 1000);\n"
    "    if (got.length !== data.length) throw new Error('wrong echo');\n"
    "  }\n"
    "  return values;\n"
    "}\n"
    "run(REPETITIONS).then(\n"
    "  (values) => window.webkit.messageHandlers.done.postMessage(JSON.stringify(\n"
    "      { figures: [{ name: 'echo/webkit/1048576', unit: 'us', values: values }], errors: [] })),\n"
    "  (e) => window.webkit.messageHandlers.done.postMessage(JSON.stringify(\n"
    "      { figures: [], errors: ['webkit: ' + e] })));\n"
    "</script></body></html>\n";

// NULL sends the figures to standard output.
static const char *outPath = NULL;
// Starts as failure, so a timeout or an unwritable file exits with 1; only onDone can clear it.
static int status = 1;

// Answers before returning, so the page's time covers both conversions: script string to C string
// and back. TRUE tells WebKit that the message was handled.
static gboolean onEcho(WebKitUserContentManager *manager, JSCValue *value, WebKitScriptMessageReply *reply,
                       gpointer data)
{
    (void)manager;
    (void)data;
    char *text = jsc_value_to_string(value);
    // The new value has to live in a script context; the incoming value's own is used.
    JSCValue *answer = jsc_value_new_string(jsc_value_get_context(value), text);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_free(text);
    return TRUE;
}

static void onDone(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data)
{
    (void)manager;
    (void)data;
    char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    // If the file cannot be opened, the status stays 1 and the main loop still quits.
    FILE *out = outPath ? fopen(outPath, "w") : stdout;
    if (out) {
        fputs(text, out);
        fputc('\n', out);
        if (out != stdout)
            fclose(out);
        // JSON.stringify writes no spaces, so an empty error list appears exactly as this text; a
        // failed run has a message between the brackets.
        status = strstr(text, "\"errors\":[]") ? 0 : 1;
    }
    g_free(text);
    gtk_main_quit();
}

// Leaves the status at 1 and removes itself, so it fires once.
static gboolean onTimeout(gpointer data)
{
    (void)data;
    fprintf(stderr, "kavri_bench_webkit: the page did not finish in time\n");
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char **argv)
{
    int repetitions = 5;
    // Stopping one short of the end guarantees a value after each option; an option given last
    // without one is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!strcmp(argv[i], "--repetitions"))
            repetitions = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--out"))
            outPath = argv[++i];
    }
    if (repetitions < 1)
        repetitions = 1;
    gtk_init(&argc, &argv);

    WebKitUserContentManager *manager = webkit_user_content_manager_new();
    // The handlers exist before the page is loaded, so its script can post as soon as it runs.
    // "echo" returns a promise for the reply, while "done" is one-way.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "echo", NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "done");
    // The part after the colons must match the registered handler's name.
    g_signal_connect(manager, "script-message-with-reply-received::echo", G_CALLBACK(onEcho), NULL);
    g_signal_connect(manager, "script-message-received::done", G_CALLBACK(onDone), NULL);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *view = webkit_web_view_new_with_user_content_manager(manager);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);

    char count[16];
    snprintf(count, sizeof count, "%d", repetitions);
    GString *html = g_string_new(page);
    // The match is case-sensitive, so the script's lowercase repetitions variable is untouched and
    // only the argument of run() changes.
    g_string_replace(html, "REPETITIONS", count, 1);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html->str, "https://peer.example/");
    g_string_free(html, TRUE);

    // Gives up after five minutes, counted from here rather than from the page's first echo.
    g_timeout_add_seconds(300, onTimeout, NULL);
    gtk_main();
    return status;
}
