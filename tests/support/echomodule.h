// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_ECHOMODULE_H
#define KAVRI_TESTS_ECHOMODULE_H

#include <kavri/eventmodule.h>

namespace KavriTest {

// Answers every request with its own "data": the least a module can do.
class EchoModule : public EventModule
{
public:
    explicit EchoModule(std::string name = "echo") : EventModule(std::move(name)) {}

    bool onMessage(const std::string &, json &parameter) override
    {
        parameter["response"] = parameter["data"];
        return true;
    }
};

} // namespace KavriTest

#endif // KAVRI_TESTS_ECHOMODULE_H
