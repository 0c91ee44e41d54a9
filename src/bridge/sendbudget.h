// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SENDBUDGET_H
#define KAVRI_SENDBUDGET_H

#include <cstddef>
#include <memory>

namespace Kavri {

/*
 * What pushes from other threads may hold in the GUI thread's event queue,
 * for the whole process: at most MaxTexts texts of MaxBytes together. A push
 * that does not fit is dropped where it is made (and counted), so that
 * threads pushing faster than the GUI thread sends can take neither the
 * host's memory nor its event loop.
 */
class SendBudget
{
public:
    static constexpr std::size_t MaxTexts = 65536;
    static constexpr std::size_t MaxBytes = 64 * 1024 * 1024;

    // Room for bytes, given back when the ticket is destroyed (also when the
    // event carrying it is dropped); null when there is no room.
    static std::shared_ptr<void> take(std::size_t bytes);
};

} // namespace Kavri

#endif // KAVRI_SENDBUDGET_H
