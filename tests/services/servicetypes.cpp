// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Declares the desktop services' commands for TypeScript, as an
// application's build does, for the page's calls to be checked by tsc.
#include <kavri/clipboardmodule.h>
#include <kavri/dialogmodule.h>
#include <kavri/dropmodule.h>
#include <kavri/openermodule.h>
#include <kavri/thememodule.h>

#include <QtWidgets/QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Kavri::DialogModule dialog(nullptr);
    Kavri::ClipboardModule clipboard;
    Kavri::OpenerModule opener{Kavri::OpenerScope()};
    Kavri::DropModule drop(nullptr);
    Kavri::ThemeModule theme;
    const int status = Kavri::CommandModule::writeTypesIfRequested(QApplication::arguments());
    return status >= 0 ? status : 2;
}
