// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/commandmodule.h>

#include "bridge/failuretext.h"
#include "commands/jsonpointer.h"
#include "commands/typescriptwriter.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace Kavri {

// Runs functions registered under event names for a page's requests, checking arguments against
// declared types first, and holds outgoing pushes to their declarations. A request enters
// onMessage, which looks up its command, has collectArguments turn "data" into one pointer per
// parameter, and then either writes an error and code into the envelope or calls the stored
// function. The two maps here are filled by add and addPush; a push must be declared before it can
// be checked or sent. Modules also enter themselves in a process-wide list, from which TypeScript
// declarations are written to files on request.
class CommandModulePrivate
{
public:
    struct Command
    {
        CommandModule::Signature signature;
        // The arguments stand in declared order, null for one left out. They point into the
        // envelope's "data", so they hold only while that member stays in place.
        std::function<void(json &envelope, const std::vector<const json *> &arguments)> call;
    };
    // Shared with a call in progress: the function may replace its own command or destroy the module.
    std::map<std::string, std::shared_ptr<const Command>> commands;
    // The declared pushes and the type of their data.
    std::map<std::string, const CommandType *> pushes;
};

namespace {

// Every command module that exists, oldest first: the declarations are
// written from them.
std::vector<CommandModule *> &liveModules()
{
    // Built on first use, inside the first module's constructor, so it outlives even modules with
    // static storage.
    static std::vector<CommandModule *> modules;
    return modules;
}

// The page's "data" as one value per parameter (null: left out), or why not.
std::string collectArguments(const std::vector<CommandModule::Parameter> &parameters, const json *data,
                             std::vector<const json *> &arguments)
{
    arguments.assign(parameters.size(), nullptr);
    bool byName = true;
    if (!data || data->is_null()) {
        // No arguments at all.
    } else if (data->is_object()) {
        for (auto it = data->begin(); it != data->end(); ++it) {
            const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                                [&](const CommandModule::Parameter &p) { return p.name == it.key(); });
            // A misspelt name is refused here instead of showing up later as a missing parameter.
            if (parameter == parameters.end())
                return Kavri::pointerStep(it.key()) + ": unexpected member";
            arguments[std::size_t(parameter - parameters.begin())] = &it.value();
        }
    } else if (data->is_array()) {
        byName = false;
        // With two parameters, ["a","b","c"] gives "/2: unexpected element": the size of the
        // parameter list is the first index too many. A shorter array passes and leaves its last
        // entries null for the loop below.
        if (data->size() > parameters.size())
            return "/" + std::to_string(parameters.size()) + ": unexpected element";
        for (std::size_t i = 0; i < data->size(); ++i)
            arguments[i] = &(*data)[i];
    } else {
        return std::string("expected an object of arguments by name or an array of them in order, got ")
            + CommandType::jsonTypeName(*data);
    }

    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string step = byName ? Kavri::pointerStep(parameters[i].name) : "/" + std::to_string(i);
        // A null pointer means the page sent nothing; an explicit JSON null has a pointer and is
        // judged by mismatch instead.
        if (!arguments[i]) {
            if (!parameters[i].type->mayBeMissing())
                return step + ": missing";
            continue;
        }
        const std::string problem = parameters[i].type->mismatch(*arguments[i]);
        // A problem that starts with '/' lies deeper in the value and extends the path: "/0" and
        // "/size: missing" join to "/0/size: missing". Otherwise ": " separates the two.
        if (!problem.empty())
            return step + (problem.front() == '/' ? "" : ": ") + problem;
    }
    return std::string();
}

// Rethrows the failure to learn its type, and calls itself on a wrapped exception until it reaches
// one that is not a QUnhandledException.
std::string describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &unhandled) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // Qt 6 keeps what QtConcurrent::run caught.
        if (unhandled.exception())
            return describe(unhandled.exception());
#else
        Q_UNUSED(unhandled)
#endif
        return "unknown exception";
    } catch (...) {
        return describeFailure(std::current_exception());
    }
}

} // namespace

void writeCommandError(json &envelope, const CommandError &error)
{
    envelope["error"] = error.message();
    envelope["code"] = error.code();
}

// Fails the reply once, with the most exact error it can find. The failure must hold an exception,
// as rethrowing a null pointer is undefined.
void failReply(DeferredReply &reply, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CommandError &error) {
        reply.fail(error);
        return;
    } catch (...) {
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // A second look for a wrapped exception: the recursion lets a CommandError thrown in a worker
    // keep its own code instead of becoming ModuleFailed.
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &unhandled) {
        if (unhandled.exception()) {
            failReply(reply, unhandled.exception());
            return;
        }
    } catch (...) {
    }
#endif
    reply.fail(CommandError(ErrorCode::ModuleFailed, "module failed: " + describe(failure)));
}

std::vector<CommandModule::Parameter> nameParameters(const std::string &event, std::vector<std::string> names,
                                                     const std::vector<const CommandType *> &types)
{
    if (names.size() != types.size()) {
        throw std::invalid_argument("command \"" + event + "\": " + std::to_string(names.size())
                                    + " parameter names for " + std::to_string(types.size()) + " parameters");
    }
    std::vector<CommandModule::Parameter> parameters;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names must differ because collectArguments fills the first parameter that matches, so a
        // second of the same name could never be given by name. The set keeps a copy, which leaves
        // the name free to be moved below.
        if (names[i].empty() || !seen.insert(names[i]).second)
            throw std::invalid_argument("command \"" + event + "\": parameter names must be distinct and not empty");
        parameters.push_back({std::move(names[i]), types[i]});
    }
    return parameters;
}

CommandModule::CommandModule(std::string name)
    : EventModule(std::move(name))
    , d(std::make_unique<CommandModulePrivate>())
{
    liveModules().push_back(this);
}

CommandModule::~CommandModule()
{
    auto &modules = liveModules();
    modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
}

void CommandModule::add(Signature signature, std::function<void(json &, const Arguments &)> call)
{
    if (signature.event == "context-menu")
        throw std::invalid_argument("command \"context-menu\": the bridge keeps that event for context menus");
    if (d->commands.count(signature.event))
        throw std::invalid_argument("command \"" + signature.event + "\" is registered already");
    // Copied because the signature is moved from in the same call that needs its event as the key.
    const std::string event = signature.event;
    using Command = CommandModulePrivate::Command;
    d->commands.emplace(event, std::make_shared<const Command>(Command{std::move(signature), std::move(call)}));
}

bool CommandModule::onMessage(const std::string &eventName, json &envelope)
{
    const auto found = d->commands.find(eventName);
    if (found == d->commands.end())
        return EventModule::onMessage(eventName, envelope);
    // Held for the call: the function may replace its own command or destroy the module.
    const std::shared_ptr<const CommandModulePrivate::Command> command = found->second;

    const auto data = envelope.find("data");
    Arguments arguments;
    const std::string problem =
        collectArguments(command->signature.parameters, data == envelope.end() ? nullptr : &*data, arguments);
    // Bad data still returns true: the event was this module's and the envelope carries the
    // answer. The function is not called.
    if (!problem.empty()) {
        envelope["error"] = "bad data: " + problem;
        envelope["code"] = ErrorCode::BadData;
        return true;
    }
    // The function may have destroyed this module, so no member may be touched after it returns.
    command->call(envelope, arguments);
    return true;
}

// Only the pointer is stored, so the type must not be null and must live as long as the module
// uses it.
void CommandModule::addPush(const std::string &event, const CommandType *data)
{
    if (event == "context-menu-closed")
        throw std::invalid_argument("push \"context-menu-closed\": the bridge pushes that event itself");
    if (!d->pushes.emplace(event, data).second)
        throw std::invalid_argument("push \"" + event + "\" is declared already");
}

// Throws for an undeclared event, so callers can use the result without a check.
const CommandType &CommandModule::declaredPush(const std::string &event) const
{
    const auto found = d->pushes.find(event);
    if (found == d->pushes.end())
        throw std::invalid_argument("push \"" + event + "\" is not declared");
    return *found->second;
}

// Gives the data back unchanged when it fits. A push declared Void is refused here even with null
// data; it goes through push(event).
json CommandModule::checkedPush(const std::string &event, json data) const
{
    const CommandType &type = declaredPush(event);
    if (type.kind == CommandType::Kind::Void)
        throw std::invalid_argument("push \"" + event + "\" is declared without data");
    const std::string problem = type.mismatch(data);
    if (!problem.empty())
        throw std::invalid_argument("push \"" + event + "\": bad data: " + problem);
    return data;
}

void CommandModule::push(const std::string &event)
{
    if (declaredPush(event).kind != CommandType::Kind::Void)
        throw std::invalid_argument("push \"" + event + "\" is declared with data");
    send(event);
}

void CommandModule::push(DeferredReply &reply, const std::string &event) const
{
    if (declaredPush(event).kind != CommandType::Kind::Void)
        throw std::invalid_argument("push \"" + event + "\" is declared with data");
    reply.send(event);
}

std::vector<CommandModule::PushSignature> CommandModule::pushSignatures() const
{
    // The map yields events in name order, so the order of declaration does not alter the result.
    std::vector<PushSignature> all;
    for (const auto &entry : d->pushes)
        all.push_back({entry.first, entry.second});
    return all;
}

std::vector<CommandModule::Signature> CommandModule::signatures() const
{
    std::vector<Signature> all;
    for (const auto &entry : d->commands)
        all.push_back(entry.second->signature);
    return all;
}

std::string CommandModule::typeDeclarations(TypeForm form)
{
    std::vector<TypeScriptModule> modules;
    for (CommandModule *module : liveModules())
        modules.push_back({module->getName(), module->signatures(), module->pushSignatures()});
    return writeTypeScript(modules, form);
}

namespace {

// The file an option such as "--kavri-write-types=" names; empty when not given.
QString optionValue(const QStringList &arguments, const QString &option)
{
    for (const QString &argument : arguments) {
        // The option includes its '=', so "--kavri-write-types=a.d.ts" gives "a.d.ts". The first
        // match wins, and an empty value counts as not given.
        if (argument.startsWith(option))
            return argument.mid(option.size());
    }
    return QString();
}

bool writeIfChanged(const QString &path, const std::string &text, QTextStream &errors)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    // Left alone when unchanged, so that what depends on it is not rebuilt.
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return true;
    // Closed before the replacement, since Windows does not replace a file that is open.
    current.close();
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        errors << "kavri: cannot write " << path << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

} // namespace

// Returns -1 when neither option is given, so the program carries on; 0 when the files are up to
// date, 1 on failure.
int CommandModule::writeTypesIfRequested(const QStringList &arguments)
{
    const QString script = optionValue(arguments, QStringLiteral("--kavri-write-types="));
    const QString module = optionValue(arguments, QStringLiteral("--kavri-write-module-types="));
    if (script.isEmpty() && module.isEmpty())
        return -1;
    QTextStream errors(stderr);
    try {
        if (!script.isEmpty() && !writeIfChanged(script, typeDeclarations(TypeForm::Script), errors))
            return 1;
        // The script file comes first and stays written if this one fails.
        if (!module.isEmpty() && !writeIfChanged(module, typeDeclarations(TypeForm::EsModule), errors))
            return 1;
    } catch (const std::exception &e) {
        errors << "kavri: cannot declare the commands' types: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace Kavri
