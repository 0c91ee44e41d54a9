// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/commanderror.h>

// Carries an error code beside its message. what() gives the message alone, while raise() and
// clone() copy the whole CommandError, so the code survives being thrown again.
CommandError::CommandError(std::string code, std::string message)
    : errorCode(std::move(code))
    , errorMessage(std::move(message))
{
}

CommandError::~CommandError() = default;

const char *CommandError::what() const noexcept
{
    return errorMessage.c_str();
}

void CommandError::raise() const
{
    throw *this;
}

CommandError *CommandError::clone() const
{
    return new CommandError(*this);
}
