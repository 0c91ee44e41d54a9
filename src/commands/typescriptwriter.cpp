// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "commands/typescriptwriter.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace Kavri {

namespace {

using Kind = CommandType::Kind;

// Where a type is written: a member or parameter says "may be left out"
// with "?", a value inside an array or map can only be null, a result that
// answers nothing is undefined.
enum class Position { Member, Value, Result };

bool isIdentifier(const std::string &name)
{
    static const std::set<std::string> reserved = {
        "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete", "do",
        "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "import", "in",
        "instanceof", "new", "null", "return", "super", "switch", "this", "throw", "true", "try", "typeof",
        "var", "void", "while", "with"};
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; };
    if (name.empty() || !letter(name.front()))
        return false;
    for (const char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    }
    return !reserved.count(name);
}

std::string quoted(const std::string &text)
{
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The name TypeScript knows a struct or enum by: its C++ name without qualifiers.
std::string typeName(const CommandType &type)
{
    const auto colon = type.name.rfind(':');
    return colon == std::string::npos ? type.name : type.name.substr(colon + 1);
}

class Writer
{
public:
    std::string typeOf(const CommandType &type, Position position)
    {
        switch (type.kind) {
        case Kind::Void:
            return position == Position::Result ? "void" : "undefined";
        case Kind::Boolean:
            return "boolean";
        case Kind::Integer:
        case Kind::Number:
            return "number";
        case Kind::String:
            return "string";
        case Kind::Json:
        case Kind::Opaque:
            return "unknown";
        case Kind::Optional: {
            const std::string inner = typeOf(*type.element, Position::Value);
            if (position == Position::Member)
                return inner;
            return inner + (position == Position::Value ? " | null" : " | undefined");
        }
        case Kind::Array: {
            const std::string inner = typeOf(*type.element, Position::Value);
            return inner.find(' ') == std::string::npos ? inner + "[]" : "(" + inner + ")[]";
        }
        case Kind::Map:
            return "Record<string, " + typeOf(*type.element, Position::Value) + ">";
        case Kind::Enum:
        case Kind::Struct:
            declare(type);
            return "commands." + typeName(type);
        }
        return "unknown";
    }

    std::string member(const std::string &name, const CommandType &type)
    {
        const std::string key = isIdentifier(name) ? name : quoted(name);
        return key + (type.mayBeMissing() ? "?: " : ": ") + typeOf(type, Position::Member);
    }

    std::string arguments(const std::vector<CommandModule::Parameter> &parameters)
    {
        if (parameters.empty())
            return "Record<string, never> | [] | undefined";
        std::string byName = "{ ";
        std::string inOrder = "[";
        // A tuple's optional elements come last: one before a required one
        // is written as null-or-value instead.
        std::size_t required = 0;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (!parameters[i].type->mayBeMissing())
                required = i + 1;
        }
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const CommandModule::Parameter &p = parameters[i];
            byName += member(p.name, *p.type) + "; ";
            const std::string label = isIdentifier(p.name) ? p.name : "arg" + std::to_string(i);
            inOrder += (i ? ", " : "") + label;
            if (!p.type->mayBeMissing())
                inOrder += ": " + typeOf(*p.type, Position::Member);
            else if (i >= required)
                inOrder += "?: " + typeOf(*p.type, Position::Member);
            else
                inOrder += ": " + typeOf(*p.type, Position::Value) + (p.type->kind == Kind::Json ? "" : " | undefined");
        }
        byName += "}";
        inOrder += "]";
        return byName + " | " + inOrder + (required == 0 ? " | undefined" : "");
    }

    std::string declarations() const
    {
        std::string text;
        for (const std::string &name : order)
            text += declared.at(name);
        return text;
    }

private:
    void declare(const CommandType &type)
    {
        const std::string name = typeName(type);
        if (busy.count(name))
            return;
        busy.insert(name);
        std::string text;
        if (type.kind == Kind::Enum) {
            text = "        type " + name + " =";
            if (type.values.empty())
                text += " never";
            for (std::size_t i = 0; i < type.values.size(); ++i)
                text += (i ? " | " : " ") + quoted(type.values[i]);
            text += ";\n";
        } else {
            text = "        interface " + name + " {\n";
            for (const CommandType::Field &field : type.fields)
                text += "            " + member(field.name, *field.type) + ";\n";
            text += "        }\n";
        }
        busy.erase(name);
        const auto found = declared.find(name);
        if (found == declared.end()) {
            declared.emplace(name, text);
            order.push_back(name);
        } else if (found->second != text) {
            throw std::invalid_argument("two different types are called " + name + " in TypeScript");
        }
    }

    std::map<std::string, std::string> declared;
    std::vector<std::string> order;
    std::set<std::string> busy;
};

} // namespace

namespace {

// Adds a module's part to parts, by its name; one name twice must have one body.
void addPart(std::map<std::string, std::string> &parts, const std::string &module, const std::string &body,
             const char *what)
{
    if (body.empty())
        return;
    const auto found = parts.find(module);
    if (found == parts.end())
        parts.emplace(module, body);
    else if (found->second != body)
        throw std::invalid_argument("two command modules are called " + module + " and have different " + what);
}

std::string interfaceOf(const char *name, const std::map<std::string, std::string> &parts)
{
    std::string text = std::string("    interface ") + name + " {\n";
    for (const auto &module : parts)
        text += "        " + quoted(module.first) + ": {\n" + module.second + "        };\n";
    return text + "    }\n";
}

} // namespace

std::string writeTypeScript(const std::vector<TypeScriptModule> &modules, CommandModule::TypeForm form)
{
    Writer writer;
    std::map<std::string, std::string> commands;
    std::map<std::string, std::string> pushes;
    for (const TypeScriptModule &module : modules) {
        std::string body;
        for (const CommandModule::Signature &command : module.commands) {
            body += "            " + quoted(command.event) + ": {\n";
            body += "                args: " + writer.arguments(command.parameters) + ";\n";
            body += "                result: " + writer.typeOf(*command.result, Position::Result) + ";\n";
            body += "            };\n";
        }
        addPart(commands, module.name, body, "commands");
        // A push's data is a value as JSON has it: an empty optional is null.
        body.clear();
        for (const CommandModule::PushSignature &push : module.pushes)
            body += "            " + quoted(push.event) + ": " + writer.typeOf(*push.data, Position::Value) + ";\n";
        addPart(pushes, module.name, body, "pushes");
    }

    std::string text = "// Generated by Kavri from the application's command modules: do not edit.\n";
    if (form == CommandModule::TypeForm::Script) {
        text += "// Beside kavri.d.ts, it types kavri.request() and kavri.on() for these modules.\n"
                "declare namespace kavri {\n";
    } else {
        text += "// Beside the package kavri, it types request() and on() for these modules.\n"
                "import \"kavri\";\n"
                "declare module \"kavri\" {\n";
    }
    text += "    namespace commands {\n";
    text += writer.declarations();
    text += "    }\n";
    text += interfaceOf("KavriCommands", commands);
    text += interfaceOf("KavriPushes", pushes);
    text += "}\n";
    return text;
}

} // namespace Kavri
