// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef SHOWCASE_SHOWCASE_H
#define SHOWCASE_SHOWCASE_H

#include <kavri/eventmodule.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <string>
#include <vector>

namespace Kavri {
class SingleInstance;
}

class CounterShare;
class ShowcaseWindow;

// What every window shares: the window list, the preferences, the counter
// share and, with --tour, the record of the tour.
class Showcase : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool tour = false;
        QString screenshot;
        int timeoutMs = 120000;
        // Hands later starts to the first window's page.
        Kavri::SingleInstance *instance = nullptr;
    };

    explicit Showcase(const Options &options);
    ~Showcase() override;

    ShowcaseWindow *openWindow();
    int windowCount() const;
    bool touring() const { return options.tour; }
    Kavri::SingleInstance *singleInstance() const { return options.instance; }

    // Created on first use; the modules holding it keep it alive.
    CounterShare *counterShare();

    json prefs = {{"theme", "system"}, {"accent", "#3b6cf6"}};

    // Facts the host checks itself at the end of the tour.
    int peersReady = 0;
    int broadcastAcks = 0;
    int menusShown = 0;
    int menuChoices = 0;
    int probes = 0;
    int mostWindows = 0;

    void tourStep(const json &step);
    void finishTour(const json &summary);

Q_SIGNALS:
    void finished(int exitCode);

private:
    void fail(const std::string &why);
    void lookAtScreen(std::vector<std::string> problems, int looksLeft);
    // Asks the X server what the window shows; the page must be there.
    // False when it is not, yet, and this is not the last look.
    bool checkScreen(std::vector<std::string> &problems, bool lastLook);

    Options options;
    QList<QPointer<ShowcaseWindow>> windows;
    QPointer<CounterShare> share;
    int nextWindowId = 1;
    std::map<std::string, bool> steps;
    bool done = false;
};

#endif // SHOWCASE_SHOWCASE_H
