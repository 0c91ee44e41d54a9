// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CRASHRECOVERY_H
#define KAVRI_CRASHRECOVERY_H

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QVector>

namespace Kavri {

class WebEngineView;

/*
 * Reloads the view's page after its renderer died, so that the user does
 * not face an empty window where the host wrote no code for it. The reload
 * is queued: the crash is told from inside Qt's own signal. After
 * CrashLimit crashes within CrashSpanMs it stops and says so (unrecovered),
 * as it does at once when switched off.
 */
class CrashRecovery : public QObject
{
    Q_OBJECT
public:
    explicit CrashRecovery(WebEngineView *view);

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

Q_SIGNALS:
    // The page stays without a renderer until someone loads it.
    void unrecovered();

private:
    void pageGone(bool crashed);

    WebEngineView *view;
    QElapsedTimer clock;
    QVector<qint64> crashes;
    bool enabled = true;
};

} // namespace Kavri

#endif // KAVRI_CRASHRECOVERY_H
