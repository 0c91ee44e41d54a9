// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBENGINEVIEW_P_H
#define KAVRI_WEBENGINEVIEW_P_H

#include <kavri/json.h>
#include <kavri/titlerectdata.h>

#include <QtCore/QList>
#include <QtCore/QRect>

#include <string>

class QWebChannel;
class QWebEnginePage;

namespace Kavri {

class CrashRecovery;
class DocumentJudge;
class NavigationGuard;
class PageBackground;
class PageFallback;
class PageLifecycle;
class PageVisibility;
class PageSafety;
class WebEngineView;
class WebEventDispatch;
class WindowTitle;

/*
 * What a WebEngineView holds: its parts, each a Qt child of the view, and
 * the title-bar regions the page reported. Kept out of the public header so
 * that parts can be added without changing the view's size.
 */
class WebEngineViewPrivate
{
public:
    explicit WebEngineViewPrivate(WebEngineView *view) : q(view) {}

    // Gives the page the channel and the parts their watch on it.
    void preparePage(QWebEnginePage *page);
    // The view's own system-event handler: takes the page's "titlebar-hover"
    // report, true when it was well formed; false for every other event.
    bool takeTitleBarReport(const std::string &eventName, json &parameter);

    WebEngineView *const q;
    QWebChannel *channel = nullptr;
    WebEventDispatch *eventDispatch = nullptr;
    QList<TitleRectData> titleRects;
    QRect maximizeButton;
    DocumentJudge *judge = nullptr;
    NavigationGuard *navigationGuard = nullptr;
    PageLifecycle *lifecycle = nullptr;
    PageSafety *safety = nullptr;
    PageBackground *background = nullptr;
    PageFallback *fallback = nullptr;
    CrashRecovery *recovery = nullptr;
    WindowTitle *windowTitle = nullptr;
    PageVisibility *visibility = nullptr;
};

} // namespace Kavri

#endif // KAVRI_WEBENGINEVIEW_P_H
