// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMANDERROR_H
#define KAVRI_COMMANDERROR_H

/*! \file
 * CommandError: a failure the page can tell apart by its code.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QException>

#include <string>

namespace Kavri {

/*!
 * A failure with a code the page can branch on and a message for people.
 *
 * Thrown from a command, or given to DeferredReply::fail(), it answers the
 * request with {"code":code,"error":message}: "error" stays the text every
 * page already reads, and kavri.js rejects with a KavriError whose `code` is
 * \a code. It is a QException, so it also travels through a QFuture from
 * QtConcurrent::run in Qt 5 and Qt 6 alike.
 * \code
 * throw CommandError("ENOENT", "no such file: " + path);
 * \endcode
 */
class KAVRI_EXPORT CommandError : public QException
{
public:
    /*! A failure with \a code (such as "ENOENT") and \a message. */
    CommandError(std::string code, std::string message);
    ~CommandError() override;

    /*! The code the page branches on. */
    const std::string &code() const noexcept { return errorCode; }
    /*! The message, which the page gets as "error". */
    const std::string &message() const noexcept { return errorMessage; }
    /*! The message. */
    const char *what() const noexcept override;

    /*! Throws a copy of this error, as QFuture does when it hands it on. */
    void raise() const override;
    /*! A copy of this error, created with new. */
    CommandError *clone() const override;

private:
    std::string errorCode;
    std::string errorMessage;
};

} // namespace Kavri

/*! The global name of Kavri::CommandError. */
using CommandError = Kavri::CommandError;

#endif // KAVRI_COMMANDERROR_H
