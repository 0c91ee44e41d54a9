// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "pagescript/clientresources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares a function in the current namespace, so it must
// be expanded outside Kavri's.
static void initKavriClientQrc()
{
    Q_INIT_RESOURCE(kavri_client);
}

void Kavri::initClientResources()
{
    // Registering twice is harmless: Qt skips a resource it already has.
    initKavriClientQrc();
}
