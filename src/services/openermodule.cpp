// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/openermodule.h>

#include "services/openerrule.h"

#include <QtGui/QDesktopServices>

namespace Kavri {

namespace {

// Gives a page the commands "url" and "file", which open something in the desktop's program for
// it. Each has its text judged against the scope and hands the verdict to open(), which throws a
// refusal as a CommandError.
void open(const OpenerVerdict &verdict)
{
    if (!verdict.allowed())
        throw CommandError(verdict.code, verdict.message);
    if (!QDesktopServices::openUrl(verdict.target))
        throw CommandError("ENOSYS", "no program opens it");
}

} // namespace

struct OpenerModule::Private
{
    OpenerScope scope;
};

OpenerModule::OpenerModule(OpenerScope scope)
    : CommandModule("opener")
    , d(std::make_unique<Private>())
{
    d->scope = std::move(scope);
    // Points to the object d owns, so the commands read the stored scope instead of copying it.
    const Private *p = d.get();
    command("url", {"url"}, [p](const std::string &url) {
        open(judgeUrl(QString::fromStdString(url), p->scope));
    });
    command("file", {"path"}, [p](const std::string &path) {
        open(judgeFile(QString::fromStdString(path), p->scope));
    });
}

OpenerModule::~OpenerModule() = default;

const OpenerScope &OpenerModule::scope() const
{
    return d->scope;
}

} // namespace Kavri
