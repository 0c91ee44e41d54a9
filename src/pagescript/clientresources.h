// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CLIENTRESOURCES_H
#define KAVRI_CLIENTRESOURCES_H

namespace Kavri {

// Registers qrc:///kavri/kavri.js. The shared library does so when it is
// loaded; a static link keeps the resource only if something calls this.
void initClientResources();

} // namespace Kavri

#endif // KAVRI_CLIENTRESOURCES_H
