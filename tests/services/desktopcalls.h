// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_DESKTOPCALLS_H
#define KAVRI_TESTS_DESKTOPCALLS_H

// Calls a service module as its page would, through a dispatcher without a
// view, and collects what the module sends back.

#include "bridge/webeventdispatch.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <string>
#include <vector>

namespace DesktopCalls {

inline json request(WebEventDispatch &dispatch, const std::string &module, const std::string &event,
                    const json &data = json())
{
    json envelope = {{"module", module}, {"event", event}};
    if (!data.is_null())
        envelope["data"] = data;
    return json::parse(dispatch.msgToQt(QString::fromStdString(envelope.dump())).toStdString());
}

inline std::vector<json> texts(const QSignalSpy &spy)
{
    std::vector<json> all;
    for (const QList<QVariant> &emission : spy)
        all.push_back(json::parse(emission.at(0).toString().toStdString()));
    return all;
}

// The deferred answer to a reply {"deferred":n}, waited for up to timeout ms;
// null when none came.
inline json answerTo(const json &reply, QSignalSpy &answers, int timeout = 10000)
{
    if (!reply.contains("deferred"))
        return reply;
    const auto id = reply.at("deferred");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (const json &answer : texts(answers)) {
            if (answer.value("deferred", json()) == id) {
                json plain = answer;
                plain.erase("deferred");
                return plain;
            }
        }
        if (clock.elapsed() > timeout)
            return json();
        answers.wait(100);
    }
}

// The pushes of event so far, their data only.
inline std::vector<json> pushed(const QSignalSpy &pushes, const std::string &event)
{
    std::vector<json> data;
    for (const json &push : texts(pushes)) {
        if (push.value("event", "") == event)
            data.push_back(push.value("data", json()));
    }
    return data;
}

} // namespace DesktopCalls

#endif // KAVRI_TESTS_DESKTOPCALLS_H
