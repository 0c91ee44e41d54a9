// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Each WRONG_HANDLER case must not compile; the test that builds it looks
// for the library's own message among the compiler's.

#include <kavri/webengineview.h>

void addWrongHandler(WebEngineView &view)
{
#if WRONG_HANDLER == 1
    // The envelope spelled without const on the name.
    view.addSystemEventHandler([](std::string &, json &) { return true; });
#elif WRONG_HANDLER == 2
    // No answer for the page.
    view.addSystemEventHandler([](const std::string &, json &) {});
#elif WRONG_HANDLER == 3
    // A temporary envelope: writes would be lost.
    view.addSystemEventHandler([](const std::string &, json &&) { return true; });
#elif WRONG_HANDLER == 4
    // The older slot form's parameters, one of them missing.
    view.addSystemEventHandler(&view, [](json &) { return true; });
#else
#error "WRONG_HANDLER names no case"
#endif
}
