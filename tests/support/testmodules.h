// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_TESTMODULES_H
#define KAVRI_TESTS_TESTMODULES_H

#include <kavri/eventmodule.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace KavriTest {

// Names of destroyed objects, in the order they went.
using Graveyard = std::vector<std::string>;

// A module or share whose answers a test scripts with lambdas; it records what
// reached it and, when given a graveyard, its own destruction.
template<class Base>
class Scripted : public Base
{
public:
    using Handler = std::function<bool(const std::string &, json &)>;
    using MenuFiller = std::function<void(const json &, QMenu *)>;

    template<class... Args>
    explicit Scripted(Args &&...args) : Base(std::forward<Args>(args)...)
    {
    }
    ~Scripted() override
    {
        if (graveyard)
            graveyard->push_back(label);
    }

    Scripted *watch(Graveyard *into, std::string as)
    {
        graveyard = into;
        label = std::move(as);
        return this;
    }

    bool onMessage(const std::string &eventName, json &parameter) override
    {
        events.push_back(eventName);
        return handler ? handler(eventName, parameter) : Base::onMessage(eventName, parameter);
    }

    void contextMenu(const json &data, QMenu *menu) override
    {
        menuData.push_back(data);
        if (filler)
            filler(data, menu);
    }

    Handler handler;
    MenuFiller filler;
    std::vector<std::string> events;
    std::vector<json> menuData;

private:
    Graveyard *graveyard = nullptr;
    std::string label;
};

using ScriptedModule = Scripted<EventModule>;
using ScriptedShare = Scripted<ShareEventModule>;

} // namespace KavriTest

#endif // KAVRI_TESTS_TESTMODULES_H
