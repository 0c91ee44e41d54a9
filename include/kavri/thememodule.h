// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_THEMEMODULE_H
#define KAVRI_THEMEMODULE_H

/*! \file
 * Kavri::ThemeModule: the desktop's light or dark preference and accent.
 */

#include <kavri/commandmodule.h>

#include <memory>
#include <string>

namespace Kavri {

/*! Light or dark. */
enum class ColorScheme { Light, Dark };
KAVRI_ENUM(ColorScheme, {ColorScheme::Light, "light"}, {ColorScheme::Dark, "dark"})

/*! The desktop's look as the page needs it. */
struct Theme
{
    ColorScheme scheme = ColorScheme::Light; //!< the desktop's preference
    std::string accent;                      //!< the accent colour, "#rrggbb"
};
KAVRI_STRUCT(Theme, scheme, accent)

/*!
 * The module "theme": "get" answers the desktop's Theme, and "changed" is
 * pushed with it whenever it changes (a new palette, a new colour scheme).
 *
 * The preference is the desktop's colour scheme where Qt knows it (Qt 6.5
 * and later, when the platform tells), otherwise the application palette's:
 * dark when its window colour is darker than its text. The accent is the
 * palette's accent colour (Qt 6.6 and later), otherwise its highlight.
 */
class KAVRI_EXPORT ThemeModule : public CommandModule
{
public:
    /*! A module named "theme". */
    ThemeModule();
    ~ThemeModule() override;


    /*! The desktop's theme now. */
    static Theme current();

protected:
    /*! Follows the application's palette and theme changes. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kavri

#endif // KAVRI_THEMEMODULE_H
