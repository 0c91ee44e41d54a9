// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/application.h>
#include <kavri/commandmodule.h>
#include <kavri/webengineview.h>

#include <cstdio>

static CommandModule *makeNotes()
{
    auto *notes = new CommandModule("notes");
    notes->command("count", {}, [] { return 3; });
    // more commands
    return notes;
}

int main(int argc, char **argv)
{
    Kavri::Application app(argc, argv, QStringLiteral("Vite types"));
    app.addModule(makeNotes);
    return app.run([&] {
        auto *view = app.createView();
        // Started by the dev loop's check: the page reports where it came from, then the application ends.
        auto *probe = new CommandModule("probe");
        probe->command("loaded", {"origin"}, [](const std::string &origin) {
            fprintf(stderr, "page loaded from %s\n", origin.c_str());
        });
        view->addEventModule(probe);
        view->resize(400, 300);
        view->show();
    });
}
