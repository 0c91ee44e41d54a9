// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/clipboardmodule.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocumentFragment>

#include <optional>

namespace Kavri {

namespace {

ClipboardFormats formatsOf(const QMimeData *data)
{
    return {data && data->hasText(), data && data->hasHtml()};
}

// Texts are counted as the page gets them, in UTF-8.
std::string bounded(const QString &text, const char *what)
{
    // Every UTF-16 unit is at least one byte: no encoding needed to refuse most.
    if (std::size_t(text.size()) > ClipboardModule::MaxBytes)
        throw CommandError("E2BIG", what);
    std::string utf8 = text.toStdString();
    if (utf8.size() > ClipboardModule::MaxBytes)
        throw CommandError("E2BIG", what);
    return utf8;
}

void checkSize(const std::string &text, const char *what)
{
    if (text.size() > ClipboardModule::MaxBytes)
        throw CommandError("E2BIG", what);
}

} // namespace

struct ClipboardModule::Private
{
};

ClipboardModule::ClipboardModule()
    : CommandModule("clipboard")
    , d(std::make_unique<Private>())
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    declarePush<ClipboardFormats>("changed");
    command("read-text", [clipboard] {
        return bounded(clipboard->text(QClipboard::Clipboard), "clipboard text too large");
    });
    command("read-html", [clipboard]() -> std::optional<std::string> {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasHtml())
            return std::nullopt;
        return bounded(data->html(), "clipboard text too large");
    });
    command("formats", [clipboard] { return formatsOf(clipboard->mimeData(QClipboard::Clipboard)); });
    command("write-text", {"text"}, [clipboard](const std::string &text) {
        checkSize(text, "text too large");
        clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
    });
    command("write-html", {"html", "text"},
            [clipboard](const std::string &html, const std::optional<std::string> &text) {
                checkSize(html, "text too large");
                if (text)
                    checkSize(*text, "text too large");
                auto *data = new QMimeData;
                const QString markup = QString::fromStdString(html);
                data->setHtml(markup);
                data->setText(text ? QString::fromStdString(*text)
                                   : QTextDocumentFragment::fromHtml(markup).toPlainText());
                clipboard->setMimeData(data, QClipboard::Clipboard); // the clipboard owns it
            });
    // Only the formats: what another program copied is the page's to read
    // when it asks, not to be handed on every change.
    connect(clipboard, &QClipboard::dataChanged, this,
            [this, clipboard] { push("changed", formatsOf(clipboard->mimeData(QClipboard::Clipboard))); });
}

ClipboardModule::~ClipboardModule() = default;

} // namespace Kavri
