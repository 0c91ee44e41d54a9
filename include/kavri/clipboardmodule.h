// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CLIPBOARDMODULE_H
#define KAVRI_CLIPBOARDMODULE_H

/*! \file
 * Kavri::ClipboardModule: the desktop's clipboard for the page.
 */

#include <kavri/commandmodule.h>

#include <cstddef>
#include <memory>

namespace Kavri {

/*! What the clipboard holds, without its contents. */
struct ClipboardFormats
{
    bool text = false; //!< it holds text
    bool html = false; //!< it holds HTML
};
KAVRI_STRUCT(ClipboardFormats, text, html)

/*!
 * The module "clipboard": the desktop's clipboard (QClipboard), read and
 * written as text and HTML.
 *
 * | Command | Takes | Answers |
 * |---|---|---|
 * | "read-text" | — | the clipboard's text ("" when none) |
 * | "read-html" | — | its HTML, or nothing when it holds none |
 * | "write-text" | text | — |
 * | "write-html" | html, text? | — (text is the plain form; by default the HTML's text) |
 * | "formats" | — | ClipboardFormats |
 *
 * Whenever the clipboard changes, by this module or any program, it pushes
 * "changed" with the ClipboardFormats, never the contents. Texts beyond
 * MaxBytes of UTF-8, written or read, are refused with the code "E2BIG".
 */
class KAVRI_EXPORT ClipboardModule : public CommandModule
{
public:
    /*! The most bytes of UTF-8 a text or HTML may have, either way: 4 MiB. */
    static constexpr std::size_t MaxBytes = 4 * 1024 * 1024;

    /*! A module named "clipboard". */
    ClipboardModule();
    ~ClipboardModule() override;


private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kavri

#endif // KAVRI_CLIPBOARDMODULE_H
