// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/dialogmodule.h>

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include <optional>
#include <string>
#include <vector>

namespace Kavri {

namespace {

// Bounds on what the page hands a dialog; a dialog shows all of it.
constexpr std::size_t MaxText = 64 * 1024;
// With each filter held to MaxText by checkText(), a full list comes to at most 64 * 64 KiB = 4
// MiB.
constexpr std::size_t MaxFilters = 64;

// Counts UTF-8 bytes, not characters: 65536 bytes pass, 65537 are refused. An absent text passes.
void checkText(const std::optional<std::string> &text)
{
    if (text && text->size() > MaxText)
        throw CommandError("E2BIG", "text too large");
}

// The count is checked before the texts, so an overlong list is refused without walking it.
void checkFilters(const std::optional<std::vector<std::string>> &filters)
{
    if (!filters)
        return;
    if (filters->size() > MaxFilters)
        throw CommandError("EINVAL", "too many filters");
    for (const std::string &filter : *filters)
        checkText(filter);
}

// An absent text becomes a null QString, which leaves the dialog's title or directory at its
// default.
QString qt(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : QString();
}

// Keeps the order of the files and gives the page the platform's own separators, backslashes on
// Windows.
std::vector<std::string> paths(const QStringList &files)
{
    std::vector<std::string> all;
    for (const QString &file : files)
        all.push_back(QDir::toNativeSeparators(file).toStdString());
    return all;
}

// Whatever is not Ok, Yes or No counts as Cancel, including the value the message command passes
// when no button was clicked.
MessageAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Cancel;
    }
}

// Runs show, which checks the page's input and shows a dialog; a refusal
// fails the reply, taken before the command ran, with its code.
template <typename T, typename F>
void guarded(CommandReply<T> &reply, F show)
{
    // The commands move their reply away inside show, so whatever may throw a CommandError has to
    // run before that move; afterwards the reply here no longer holds anything to fail.
    try {
        show();
    } catch (const CommandError &error) {
        reply.fail(error);
    }
}

} // namespace

// State shared by the commands of one module. They allow one dialog at a time between them,
// whatever its kind.
struct DialogModule::Private
{
    // Becomes null if the window is destroyed first; dialogs are then created without a parent.
    QPointer<QWidget> window;
    // Never reset by hand: it turns null when the dialog is deleted, and that is what lets admit()
    // pass again.
    QPointer<QDialog> showing;

    // The dialog about to show, or the page's error when it may not.
    void admit()
    {
        if (showing)
            throw CommandError("EBUSY", "a dialog is already open");
    }

    // Builds the dialog the open, folder and save commands share, and records it in showing. The
    // caller still has to set its modes, connect finished and show it. Every check comes before
    // the allocation, so a refusal leaves no dialog behind.
    QFileDialog *fileDialog(const std::optional<std::string> &title, const std::optional<std::string> &directory,
                            const std::optional<std::vector<std::string>> &filters)
    {
        admit();
        checkText(title);
        checkText(directory);
        checkFilters(filters);
        // The top-level window, not the view inside it, is the parent, so the dialog is modal to
        // the whole window.
        auto *dialog = new QFileDialog(window ? window->window() : nullptr, qt(title), qt(directory));
        // Without this a closed dialog would live on under its parent, showing would stay set and
        // each later request would fail with EBUSY.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (filters) {
            QStringList names;
            for (const std::string &filter : *filters)
                names << QString::fromStdString(filter);
            dialog->setNameFilters(names);
        }
        showing = dialog;
        return dialog;
    }

    // Shows dialog; its document going or the page cancelling closes it.
    template <typename T>
    void show(QDialog *dialog, CommandReply<T> &reply)
    {
        // reject() emits finished, so this path runs the same handler as the user pressing Cancel.
        reply.whenNotWaiting(dialog, [dialog] { dialog->reject(); });
        // open() returns at once, unlike exec(), which would run a nested event loop inside the
        // command. The reply is answered later, from the finished handler connected before this
        // call.
        dialog->open();
    }

    // Shows a folder or save dialog, answered with the path chosen, or none.
    void showForOnePath(QFileDialog *dialog, CommandReply<std::optional<std::string>> reply)
    {
        // Shared because the finished handler keeps the reply until the dialog ends, while show()
        // below still needs it.
        auto pending = std::make_shared<CommandReply<std::optional<std::string>>>(std::move(reply));
        // The dialog is the context object too, so the connection, and the reply it holds, go away
        // with the dialog.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int result) {
            const QStringList chosen = dialog->selectedFiles();
            // The empty check guards front(). Cancelling is an answer without a value, not an
            // error.
            if (result == QDialog::Accepted && !chosen.isEmpty())
                pending->answer(std::optional<std::string>(paths(chosen).front()));
            else
                pending->answer(std::optional<std::string>());
        });
        show(dialog, *pending);
    }
};

DialogModule::DialogModule(QWidget *window)
    : CommandModule("dialog")
    , d(std::make_unique<Private>())
{
    d->window = window;
    // The handlers capture this plain pointer; it is valid for as long as the module holds d.
    Private *p = d.get();

    command("open", {"title", "directory", "filters", "multiple"},
            [p](CommandReply<std::vector<std::string>> reply, const std::optional<std::string> &title,
                const std::optional<std::string> &directory,
                const std::optional<std::vector<std::string>> &filters, std::optional<bool> multiple) {
                guarded(reply, [&] {
                    QFileDialog *dialog = p->fileDialog(title, directory, filters);
                    dialog->setAcceptMode(QFileDialog::AcceptOpen);
                    // One file unless the page asks for several; an absent "multiple" counts as
                    // false.
                    dialog->setFileMode(multiple.value_or(false) ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
                    auto pending = std::make_shared<CommandReply<std::vector<std::string>>>(std::move(reply));
                    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int result) {
                        // A cancelled dialog answers an empty list, where folder and save answer
                        // no value.
                        pending->answer(result == QDialog::Accepted ? paths(dialog->selectedFiles())
                                                                    : std::vector<std::string>());
                    });
                    p->show(dialog, *pending);
                });
            });

    command("folder", {"title", "directory"},
            [p](CommandReply<std::optional<std::string>> reply, const std::optional<std::string> &title,
                const std::optional<std::string> &directory) {
                guarded(reply, [&] {
                    // A folder dialog has no name filters, so none are checked or set.
                    QFileDialog *dialog = p->fileDialog(title, directory, std::nullopt);
                    dialog->setAcceptMode(QFileDialog::AcceptOpen);
                    dialog->setFileMode(QFileDialog::Directory);
                    dialog->setOption(QFileDialog::ShowDirsOnly);
                    p->showForOnePath(dialog, std::move(reply));
                });
            });

    command("save", {"title", "directory", "filters", "name"},
            [p](CommandReply<std::optional<std::string>> reply, const std::optional<std::string> &title,
                const std::optional<std::string> &directory,
                const std::optional<std::vector<std::string>> &filters, const std::optional<std::string> &name) {
                guarded(reply, [&] {
                    // Has to precede fileDialog(): a throw after it would leave a dialog in
                    // showing that never opens or closes, and each later command would get EBUSY.
                    checkText(name);
                    QFileDialog *dialog = p->fileDialog(title, directory, filters);
                    dialog->setAcceptMode(QFileDialog::AcceptSave);
                    dialog->setFileMode(QFileDialog::AnyFile);
                    // A name, never a path: where it goes is the user's choice.
                    if (name)
                        dialog->selectFile(QFileInfo(QString::fromStdString(*name)).fileName());
                    p->showForOnePath(dialog, std::move(reply));
                });
            });

    command("message", {"kind", "text", "title", "buttons"},
            [p](CommandReply<MessageAnswer> reply, MessageKind kind, const std::string &text,
                const std::optional<std::string> &title, std::optional<MessageButtons> buttons) {
                guarded(reply, [&] {
                    // Message boxes do not go through fileDialog(), so the busy check is made
                    // here, again before anything is allocated.
                    p->admit();
                    checkText(text);
                    checkText(title);
                    // Indexed by the numeric value of kind, so the order here must follow the
                    // enumerators of MessageKind; a new kind needs an entry.
                    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                              QMessageBox::Critical, QMessageBox::Question};
                    // Also the result when the page names no buttons: value_or() below picks Ok.
                    QMessageBox::StandardButtons standard = QMessageBox::Ok;
                    switch (buttons.value_or(MessageButtons::Ok)) {
                    case MessageButtons::Ok:
                        break;
                    case MessageButtons::OkCancel:
                        standard = QMessageBox::Ok | QMessageBox::Cancel;
                        break;
                    case MessageButtons::YesNo:
                        standard = QMessageBox::Yes | QMessageBox::No;
                        break;
                    case MessageButtons::YesNoCancel:
                        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
                        break;
                    }
                    auto *box = new QMessageBox(icons[int(kind)], qt(title), QString::fromStdString(text), standard,
                                                p->window ? p->window->window() : nullptr);
                    // The page's words, never its markup.
                    box->setTextFormat(Qt::PlainText);
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    // Recorded before the box is shown, so isShowing() and the other commands
                    // count it like a file dialog.
                    p->showing = box;
                    auto pending = std::make_shared<CommandReply<MessageAnswer>>(std::move(reply));
                    QObject::connect(box, &QDialog::finished, box, [box, pending] {
                        // Null when the box ended without a click, as when show() rejects it
                        // because the page cancelled. The answer is then Cancel, even for a box
                        // that only offers Ok.
                        QAbstractButton *clicked = box->clickedButton();
                        pending->answer(answerOf(clicked ? int(box->standardButton(clicked)) : int(QMessageBox::Cancel)));
                    });
                    p->show(box, *pending);
                });
            });
}

DialogModule::~DialogModule()
{
    // A dialog outliving its module would answer through a module that is gone.
    if (d->showing)
        delete d->showing.data();
}

// Turns false when the dialog object is gone, not at the moment the user closes it.
bool DialogModule::isShowing() const
{
    return !d->showing.isNull();
}

} // namespace Kavri
