// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DROPMODULE_H
#define KAVRI_DROPMODULE_H

/*! \file
 * Kavri::DropModule: the local paths of files dropped on the page.
 */

#include <kavri/commandmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QStringList>

#include <memory>
#include <string>
#include <vector>

namespace Kavri {

/*! The files of one drop, as pushed. */
struct DroppedFiles
{
    std::vector<std::string> paths; //!< their local paths, in the desktop's own form
};
KAVRI_STRUCT(DroppedFiles, paths)

/*!
 * The module "drop": the web engine gives a page only the contents of the
 * files dropped on it; this module gives it their local paths, and nothing
 * else.
 *
 * The view's drops are watched on their way to the page (which still gets
 * its own drop events): the local files of each drop become the module's
 * last drop, pushed as "dropped" with {"paths":[...]} and answered to
 * "paths" until the next drop, the next load or the end of the document.
 * The page names no path itself, so it learns of no file that was not
 * dropped. Drops of no local file (text, links) are left alone. At most
 * MaxPaths paths are kept of one drop.
 */
class KAVRI_EXPORT DropModule : public CommandModule
{
public:
    /*! The most paths kept of one drop. */
    static constexpr int MaxPaths = 1000;

    /*! A module named "drop" that watches \a view's drops. */
    explicit DropModule(WebEngineView *view);
    ~DropModule() override;


    /*! The local paths of the last drop on the current document. */
    QStringList lastDrop() const;

protected:
    /*! Watches the drops on the view and its children. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kavri

#endif // KAVRI_DROPMODULE_H
