// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMANDS_TYPESCRIPTWRITER_H
#define KAVRI_COMMANDS_TYPESCRIPTWRITER_H

#include <kavri/commandmodule.h>

#include <string>
#include <vector>

namespace Kavri {

struct TypeScriptModule
{
    std::string name;
    std::vector<CommandModule::Signature> commands;
    std::vector<CommandModule::PushSignature> pushes;
};

// The declaration file of these modules' commands and pushes: KavriCommands,
// which kavri.d.mts's request() is typed by, KavriPushes, which types on(),
// and the namespace commands with the structs and enums they use, in the
// global kavri or, as an augmentation, in the ES module "kavri". Throws
// std::invalid_argument on two modules of one name with different commands
// or pushes, or two different types of one name.
std::string writeTypeScript(const std::vector<TypeScriptModule> &modules, CommandModule::TypeForm form);

} // namespace Kavri

#endif // KAVRI_COMMANDS_TYPESCRIPTWRITER_H
