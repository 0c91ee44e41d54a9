// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMANDMODULE_H
#define KAVRI_COMMANDMODULE_H

/*! \file
 * CommandModule: a module whose events are C++ functions with typed
 * parameters and results.
 */

#include <kavri/commanderror.h>
#include <kavri/commandtype.h>
#include <kavri/deferredreply.h>
#include <kavri/eventmodule.h>

#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kavri {

class CommandModulePrivate;

/*!
 * A module on which each event is a function: its parameters are read from
 * the request's "data", its result is the answer.
 *
 * \code
 * auto *files = new CommandModule("files");
 * files->command("search", {"query", "limit"}, [](const std::string &query, int limit) {
 *     return findHits(query, limit); // std::vector<Hit>, Hit described by KAVRI_STRUCT
 * });
 * view->addEventModule(files);
 * \endcode
 *
 * The page sends the arguments as an object by parameter name,
 * {"query":"x","limit":5}, or as an array in order, ["x",5]. Every argument
 * is checked against its parameter's type before the function is called; a
 * mismatch is answered with "bad data: " and where and what, such as
 * "bad data: /limit: expected integer, got string", and calls nothing. A
 * member or element the command does not take is refused, a missing one is
 * accepted only for a std::optional (empty) or json (null) parameter; the
 * same rules hold for the fields of a KAVRI_STRUCT. A missing or null
 * "data" is no arguments.
 *
 * The result is the reply's data (void and an empty std::optional answer
 * without data). A CommandError thrown by the function answers with its code
 * and message; any other exception becomes "module failed: ...", as from
 * every module.
 *
 * To answer later, take a DeferredReply as the first parameter (and return
 * void), or return a QFuture: its result, or its CommandError or other
 * exception, answers the page once it is there; a future cancelled without
 * a result is answered "request abandoned". A command that takes its
 * DeferredReply fails through it (DeferredReply::fail() takes a
 * CommandError); should it throw instead, the request is answered as from
 * any module that throws after taking its reply, "module failed: ...".
 *
 * A command is a function, a lambda or a copyable function object whose
 * call operator is not a template; its parameters are values or const
 * references.
 *
 * Events the module has no command for go to its shares, as with any
 * EventModule. Register commands before the page calls them, on the GUI
 * thread.
 */
class KAVRI_EXPORT CommandModule : public EventModule
{
    Q_OBJECT
public:
    /*! Creates a module, without commands yet, answering requests addressed to \a name. */
    explicit CommandModule(std::string name);
    ~CommandModule() override;

    /*!
     * Makes \a function the handler of the event \a event; \a parameterNames
     * names its parameters, in order, leaving out a DeferredReply. Returns
     * the module, so that commands can be chained.
     *
     * Throws std::invalid_argument when \a event already has a command or
     * is "context-menu" (which the bridge keeps for menus), or when the
     * names are not one distinct, non-empty name per parameter.
     */
    template <typename F>
    CommandModule &command(const std::string &event, std::vector<std::string> parameterNames, F function);

    /*! Makes \a function, which takes no parameters (or only a DeferredReply), the handler of \a event. */
    template <typename F>
    CommandModule &command(const std::string &event, F function)
    {
        return command(event, std::vector<std::string>(), std::move(function));
    }

    /*! Calls the command of \a eventName with the arguments in \a envelope's "data". */
    bool onMessage(const std::string &eventName, json &envelope) override;

    /*! A command's parameter. */
    struct Parameter
    {
        std::string name;        //!< its name in the object form of "data"
        const CommandType *type; //!< what it takes
    };
    /*! What a command takes and gives. */
    struct Signature
    {
        std::string event;                 //!< the event it answers
        std::vector<Parameter> parameters; //!< in order
        const CommandType *result;         //!< Void for none; Json for a DeferredReply's answer
    };
    /*! The commands, by event name. */
    std::vector<Signature> signatures() const;

    /*!
     * Declares that the module pushes the event \a event with data of type
     * \a T (void: without data), so that the page's kavri.on() is typed for
     * it, as request() is for commands; push() then checks what is sent.
     * Returns the module, so that declarations can be chained. Declare
     * every push before the page may get it, on the GUI thread.
     *
     * Throws std::invalid_argument when \a event is declared already or is
     * "context-menu-closed" (which the bridge pushes itself).
     */
    template <typename T = void>
    CommandModule &declarePush(const std::string &event)
    {
        addPush(event, &Kavri::commandTypeOf<T>());
        return *this;
    }

    /*!
     * Pushes the declared event \a event with \a data to this module's page,
     * as send() does. Throws std::invalid_argument, and sends nothing, when
     * \a event is not declared or \a data does not have its declared type
     * (the message says where, as a command's "bad data" does). Callable
     * from any thread while the module lives.
     */
    template <typename T>
    void push(const std::string &event, const T &data)
    {
        send(event, checkedPush(event, Kavri::CommandValue<T>::write(data)));
    }
    /*! Pushes \a event, declared without data, to this module's page. \sa push() */
    void push(const std::string &event);
    /*!
     * Pushes the declared event \a event with \a data through \a reply,
     * to the document that asked only, as DeferredReply::send() does: a
     * job's progress. Checked as push() checks.
     */
    template <typename T>
    void push(DeferredReply &reply, const std::string &event, const T &data) const
    {
        reply.send(event, checkedPush(event, Kavri::CommandValue<T>::write(data)));
    }
    /*! Pushes \a event, declared without data, through \a reply. \sa push() */
    void push(DeferredReply &reply, const std::string &event) const;

    /*! A push the module declares. */
    struct PushSignature
    {
        std::string event;      //!< the event it pushes
        const CommandType *data; //!< what its data is; Void for none
    };
    /*! The declared pushes, by event name. */
    std::vector<PushSignature> pushSignatures() const;

    /*! Which client the declarations type. */
    enum class TypeForm {
        Script,  //!< the global kavri of kavri.js and kavri.d.ts
        EsModule //!< the ES module "kavri" of the npm package, as a module augmentation
    };

    /*!
     * The TypeScript declarations of every command module that exists now:
     * the interface KavriCommands, which types request() for them, the
     * interface KavriPushes of their declared pushes, which types on(), and
     * the structs and enums they use, in the namespace commands (kavri.commands
     * of the script; commands exported by the module). Throws
     * std::invalid_argument when two of them have one name with different
     * commands, or two types one TypeScript name.
     */
    static std::string typeDeclarations(TypeForm form = TypeForm::Script);

    /*!
     * When \a arguments hold "--kavri-write-types=<file>", writes
     * typeDeclarations() to the file (unless it holds them already), and
     * with "--kavri-write-module-types=<file>" those of the ES module; then
     * returns the exit status for main(): 0, or 1 with a message on the
     * standard error stream. Returns -1 when they hold neither. Call it
     * once every command module is made, before showing any window; the
     * CMake function kavri_generate_types() runs the application so after
     * each build.
     */
    static int writeTypesIfRequested(const QStringList &arguments);

private:
    using Arguments = std::vector<const json *>;
    void add(Signature signature, std::function<void(json &, const Arguments &)> call);
    void addPush(const std::string &event, const CommandType *data);
    // data, when event is declared with its type; throws std::invalid_argument otherwise.
    json checkedPush(const std::string &event, json data) const;
    const CommandType &declaredPush(const std::string &event) const;

    friend class CommandModulePrivate;
    std::unique_ptr<CommandModulePrivate> d;
};

/// \cond INTERNAL

template <typename F>
struct FunctionTraits : FunctionTraits<decltype(&F::operator())> {};
template <typename R, typename... A>
struct FunctionTraits<R(A...)>
{
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...)> : FunctionTraits<R(A...)> {};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R(A...)> {};
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...)> : FunctionTraits<R(A...)> {};
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R(A...)> {};
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R(A...)> {};
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R(A...)> {};

template <typename T>
struct IsFuture : std::false_type {};
template <typename T>
struct IsFuture<QFuture<T>> : std::true_type
{
    using Value = T;
};

template <typename T>
constexpr bool isDeferredReply = std::is_same_v<std::decay_t<T>, DeferredReply>;

// The reply a command failed on: a CommandError with its code, anything
// else as "module failed: ...".
KAVRI_EXPORT void failReply(DeferredReply &reply, std::exception_ptr failure);
KAVRI_EXPORT void writeCommandError(json &envelope, const CommandError &error);

template <typename T>
std::decay_t<T> readArgument(const json *value)
{
    static_assert(!std::is_lvalue_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>,
                  "a command's parameters are values or const references");
    using Value = std::decay_t<T>;
    return value ? CommandValue<Value>::read(*value) : CommandValue<Value>::read(json());
}

template <typename T>
void answerFromFuture(const QFuture<T> &future, DeferredReply &reply)
{
    try {
        // Throws what the computation threw.
        QFuture<T>(future).waitForFinished();
        if constexpr (std::is_void_v<T>) {
            if (!future.isCanceled())
                reply.answer();
        } else if (future.resultCount() > 0) {
            reply.answer(CommandValue<T>::write(future.result()));
        }
        // Cancelled without a result: the reply is dropped, "request abandoned".
    } catch (...) {
        failReply(reply, std::current_exception());
    }
}

template <typename T>
void answerWhenFinished(QFuture<T> future, DeferredReply reply)
{
    // The watcher has no owner but itself: the answer goes out even when
    // the module that started the work is gone by then.
    auto *watcher = new QFutureWatcher<T>;
    auto pending = std::make_shared<DeferredReply>(std::move(reply));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, pending] {
        answerFromFuture(watcher->future(), *pending);
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

template <typename F, typename Tuple, std::size_t... I>
void callCommand(F &function, json &envelope, const std::vector<const json *> &arguments,
                 std::index_sequence<I...>)
{
    using Result = typename FunctionTraits<F>::Result;
    // Braces read the arguments in order; all of them before the call.
    std::tuple<std::decay_t<std::tuple_element_t<I, Tuple>>...> values{
        readArgument<std::tuple_element_t<I, Tuple>>(arguments[I])...};
    try {
        if constexpr (std::is_void_v<Result>) {
            function(std::move(std::get<I>(values))...);
        } else if constexpr (IsFuture<Result>::value) {
            Result future = function(std::move(std::get<I>(values))...);
            answerWhenFinished(std::move(future), DeferredReply::take(envelope));
        } else {
            json result = CommandValue<std::decay_t<Result>>::write(function(std::move(std::get<I>(values))...));
            if (!result.is_null())
                envelope["response"] = std::move(result);
        }
    } catch (const CommandError &error) {
        writeCommandError(envelope, error);
    }
}

template <typename F, typename Tuple, std::size_t... I>
void callDeferredCommand(F &function, json &envelope, const std::vector<const json *> &arguments,
                         std::index_sequence<I...>)
{
    std::tuple<std::decay_t<std::tuple_element_t<I + 1, Tuple>>...> values{
        readArgument<std::tuple_element_t<I + 1, Tuple>>(arguments[I])...};
    function(DeferredReply::take(envelope), std::move(std::get<I>(values))...);
}

template <typename Tuple, std::size_t First, std::size_t... I>
std::vector<const CommandType *> parameterTypes(std::index_sequence<I...>)
{
    return {&commandTypeOf<std::tuple_element_t<I + First, Tuple>>()...};
}

template <typename Tuple, std::size_t... I>
constexpr std::size_t deferredRepliesAfterFirst(std::index_sequence<I...>)
{
    return (std::size_t(0) + ... + std::size_t(I > 0 && isDeferredReply<std::tuple_element_t<I, Tuple>>));
}

template <typename R>
const CommandType &resultTypeOf()
{
    if constexpr (IsFuture<R>::value)
        return commandTypeOf<typename IsFuture<R>::Value>();
    else
        return commandTypeOf<R>();
}

KAVRI_EXPORT std::vector<CommandModule::Parameter> nameParameters(const std::string &event,
                                                                  std::vector<std::string> names,
                                                                  const std::vector<const CommandType *> &types);

/// \endcond

template <typename F>
CommandModule &CommandModule::command(const std::string &event, std::vector<std::string> parameterNames, F function)
{
    using Traits = Kavri::FunctionTraits<std::decay_t<F>>;
    using Tuple = typename Traits::Arguments;
    using Result = typename Traits::Result;
    constexpr std::size_t count = std::tuple_size_v<Tuple>;
    constexpr bool deferred = [] {
        if constexpr (count > 0)
            return Kavri::isDeferredReply<std::tuple_element_t<0, Tuple>>;
        else
            return false;
    }();
    static_assert(Kavri::deferredRepliesAfterFirst<Tuple>(std::make_index_sequence<count>()) == 0,
                  "a command takes its DeferredReply as its first parameter");
    static_assert(!deferred || std::is_void_v<Result>, "a command that takes its DeferredReply returns void");

    Signature signature;
    signature.event = event;
    if constexpr (deferred) {
        signature.parameters = Kavri::nameParameters(
            event, std::move(parameterNames), Kavri::parameterTypes<Tuple, 1>(std::make_index_sequence<count - 1>()));
        signature.result = &Kavri::commandTypeOf<json>();
    } else {
        signature.parameters = Kavri::nameParameters(
            event, std::move(parameterNames), Kavri::parameterTypes<Tuple, 0>(std::make_index_sequence<count>()));
        signature.result = &Kavri::resultTypeOf<Result>();
    }

    auto call = [function = std::move(function)](json &envelope, const Arguments &arguments) mutable {
        if constexpr (deferred)
            Kavri::callDeferredCommand<std::decay_t<F>, Tuple>(function, envelope, arguments,
                                                               std::make_index_sequence<count - 1>());
        else
            Kavri::callCommand<std::decay_t<F>, Tuple>(function, envelope, arguments,
                                                       std::make_index_sequence<count>());
    };
    add(std::move(signature), std::move(call));
    return *this;
}

} // namespace Kavri

/*! The global name of Kavri::CommandModule. */
using CommandModule = Kavri::CommandModule;

#endif // KAVRI_COMMANDMODULE_H
