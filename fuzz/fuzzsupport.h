// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FUZZ_FUZZSUPPORT_H
#define KAVRI_FUZZ_FUZZSUPPORT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace KavriFuzz {

// Widgets (the dispatcher's context menus) need an application object; the
// offscreen platform needs no display.
inline void startApplication(const char *program)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[256];
    std::snprintf(name, sizeof name, "%s", program);
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
}

// A failed property is a finding: abort so libFuzzer saves the input.
[[noreturn]] inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "property violated: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Pages hand the host UTF-16 strings, lone surrogates and all: even-sized
// inputs are also tried as raw UTF-16 units.
inline QString asUtf16(const uint8_t *data, size_t size)
{
    QString text(int(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

} // namespace KavriFuzz

#endif // KAVRI_FUZZ_FUZZSUPPORT_H
