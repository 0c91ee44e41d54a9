// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkform.h"

#include "bridge/channeltext.h"
#include "bulk/bulkbodies.h"
#include "json/jsonwriter.h"

namespace Kavri {

void BulkForm::setOutlet(Keep keepBody, Forget forgetBodies)
{
    keep = std::move(keepBody);
    forget = std::move(forgetBodies);
}

bool BulkForm::accept()
{
    if (!keep)
        return false;
    wanted = true;
    return true;
}

void BulkForm::documentEnded()
{
    wanted = false;
    if (forget)
        forget();
}

bool BulkForm::chooses(std::size_t units) const
{
    return wanted && keep && units >= std::size_t(BulkBodies::Threshold);
}

QString BulkForm::notice(const QString &name)
{
    return QStringLiteral("{\"kavriBulk\":\"kavri-bulk:") + name + QStringLiteral("\"}");
}

QString BulkForm::ofText(const QString &text)
{
    if (!chooses(std::size_t(text.size())))
        return text;
    const QString name = keep(text.toStdString());
    return name.isEmpty() ? text : notice(name);
}

QString BulkForm::ofReply(const json &reply)
{
    if (!wanted || !keep)
        return writeChannelText(reply);
    std::string utf8;
    const std::size_t length = writeJsonInto(reply, utf8);
    // The library's own errors come from the usual writer.
    if (length == std::string::npos)
        return writeChannelText(reply);
    utf8.resize(length);
    // Measured in bytes here: never fewer than the text's UTF-16 units.
    if (!chooses(length))
        return QString::fromStdString(utf8);
    const QString name = keep(std::move(utf8));
    // No room for it: the text itself, written again.
    return name.isEmpty() ? writeChannelText(reply) : notice(name);
}

} // namespace Kavri
