// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BULKFORM_H
#define KAVRI_BULKFORM_H

#include <kavri/json.h>

#include "bridge/outgoingtext.h"

#include <nlohmann/json.hpp>

#include <QtCore/QString>

#include <cstddef>
#include <functional>
#include <string>

namespace Kavri {

/*
 * The one place that decides in which form a text goes to the page: itself,
 * or, once the page's client has asked for it and for a text of
 * BulkThresholdBytes UTF-8 bytes or more (bulkrule.h), the notice
 * {"kavriBulk":"kavri-bulk:<name>"} whose body the client reads from the
 * bulk scheme. Replies, deferred answers and pushes all pass through here,
 * measured alike; a large one is kept as the writer's UTF-8 without
 * becoming UTF-16 first.
 */
class BulkForm
{
public:
    // Where large texts are kept (keep gives the body's name, or an empty
    // one when there is no room: the text goes as it is), and dropped.
    using Keep = std::function<QString(std::string &&utf8)>;
    using Forget = std::function<void()>;
    void setOutlet(Keep keep, Forget forget);

    // The page's client asks for the bulk form; false when the host cannot serve it.
    bool accept();
    // The document that asked has gone: its bodies go, and the next one asks anew.
    void documentEnded();

    // A push's or deferred answer's text in the form it goes in.
    QString ofText(OutgoingText &&text);
    // A reply's text in the form it goes in.
    QString ofReply(const json &reply);

private:
    bool chooses(std::size_t bytes) const;
    static QString notice(const QString &name);

    Keep keep;
    Forget forget;
    bool wanted = false;
};

} // namespace Kavri

#endif // KAVRI_BULKFORM_H
