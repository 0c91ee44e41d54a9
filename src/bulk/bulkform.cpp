// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkform.h"

#include "bridge/channeltext.h"
#include "bulk/bulkrule.h"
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

bool BulkForm::chooses(std::size_t bytes) const
{
    return takesBulkForm(bytes, wanted && keep);
}

QString BulkForm::notice(const QString &name)
{
    return QStringLiteral("{\"kavriBulk\":\"kavri-bulk:") + name + QStringLiteral("\"}");
}

QString BulkForm::ofText(OutgoingText &&text)
{
    // A QString is counted only when it could be large at all.
    if (!chooses(text.utf8SizeAtMost()) || !chooses(text.utf8Size()))
        return text.toString();
    std::string utf8 = std::move(text).takeUtf8();
    const QString name = keep(std::move(utf8));
    // No room for it: the text itself (keep leaves a refused text as it was).
    return name.isEmpty() ? QString::fromUtf8(utf8.data(), int(utf8.size())) : notice(name);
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
