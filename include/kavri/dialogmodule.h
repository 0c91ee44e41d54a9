// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DIALOGMODULE_H
#define KAVRI_DIALOGMODULE_H

/*! \file
 * Kavri::DialogModule: the desktop's file and message dialogs for the page.
 */

#include <kavri/commandmodule.h>

#include <memory>

class QWidget;
namespace Kavri {

/*! What a message box says of itself: its icon. */
enum class MessageKind { Information, Warning, Error, Question };
KAVRI_ENUM(MessageKind, {MessageKind::Information, "info"}, {MessageKind::Warning, "warning"},
           {MessageKind::Error, "error"}, {MessageKind::Question, "question"})

/*! The buttons of a message box. */
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
KAVRI_ENUM(MessageButtons, {MessageButtons::Ok, "ok"}, {MessageButtons::OkCancel, "ok-cancel"},
           {MessageButtons::YesNo, "yes-no"}, {MessageButtons::YesNoCancel, "yes-no-cancel"})

/*! The button the user chose; closing the box is its escape button's answer. */
enum class MessageAnswer { Ok, Cancel, Yes, No };
KAVRI_ENUM(MessageAnswer, {MessageAnswer::Ok, "ok"}, {MessageAnswer::Cancel, "cancel"},
           {MessageAnswer::Yes, "yes"}, {MessageAnswer::No, "no"})

/*!
 * The module "dialog": Qt's file dialog (open one or several files, a
 * folder, save as) and message box, shown for the page and answered when
 * the user has chosen.
 *
 * | Command | Takes | Answers |
 * |---|---|---|
 * | "open" | title?, directory?, filters?, multiple? | the chosen files, none when cancelled |
 * | "folder" | title?, directory? | the chosen folder, or nothing |
 * | "save" | title?, directory?, filters?, name? | the chosen path, or nothing |
 * | "message" | kind, text, title?, buttons? | the button chosen |
 *
 * Each dialog is opened with open(), window-modal over the view's window,
 * never exec(): the page and the rest of the application go on. One dialog
 * at a time: another request meanwhile is answered with the code "EBUSY".
 * A dialog closes by itself, answering nothing, when the page stops waiting
 * for it (its document went, or it cancelled the request).
 *
 * Register it with Kavri::addDialogService(), which grants it to the
 * application's own documents only.
 */
class KAVRI_EXPORT DialogModule : public CommandModule
{
public:
    /*! A module named "dialog" whose dialogs are window-modal over \a window's window. */
    explicit DialogModule(QWidget *window);
    ~DialogModule() override;


    /*! Whether a dialog of this module is showing. */
    bool isShowing() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kavri

#endif // KAVRI_DIALOGMODULE_H
