// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Prints each file under the front end's root as "path=content", sorted.
#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

// Walks the tree beside the executable or the one in the compiled-in resources, as the build
// defines, and exits with 1 before printing anything if a file cannot be opened.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
#ifdef LIST_BESIDE
    const QString root = QCoreApplication::applicationDirPath() + QStringLiteral("/frontend");
#else
    const QString root = QStringLiteral(":/app");
#endif
    QStringList lines;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        // The extra 1 drops the slash after the root: with the five characters of ":/app",
        // ":/app/a.txt" becomes "a.txt".
        lines << file.fileName().mid(root.size() + 1) + QLatin1Char('=') + QString::fromUtf8(file.readAll()).trimmed();
    }
    lines.sort();
    QTextStream(stdout) << lines.join(QLatin1Char('\n')) << '\n';
    return 0;
}
