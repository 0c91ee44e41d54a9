// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/failuretext.h"

#include <nlohmann/json.hpp>

namespace Kavri {

// Turns a caught exception into one sentence for the page; failure must not be null, since
// rethrowing a null pointer is undefined.
std::string describeFailure(const std::exception_ptr &failure)
{
    try {
        // Thrown again so that the handlers can sort it by type. The specific JSON errors come
        // before json::exception, and that before std::exception, because each derives from the
        // later one.
        std::rethrow_exception(failure);
    } catch (const json::parse_error &e) {
        return "not valid JSON, at byte " + std::to_string(e.byte);
    } catch (const json::type_error &e) {
        // 316: the writer met a string that is not UTF-8.
        if (e.id == 316)
            return "a string is not valid UTF-8";
        return "a JSON value is not of the type expected";
    } catch (const json::out_of_range &) {
        return "a JSON member or element is missing or out of range";
    } catch (const json::exception &) {
        return "a JSON operation failed";
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace Kavri
