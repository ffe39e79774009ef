// The rich text of the library's message box: RTF read into the HTML subset that Qt's text
// documents show.
//
//  1. Read: paragraphs and line breaks (\par, \line), tabs, bold, italic, underline (\b, \i, \ul
//     and their 0/none forms), text colours from the colour table (\cfN), \plain, hex bytes of
//     the Greek ANSI page (\'hh), Unicode characters (\uN with \ucN fall-back skipping), the
//     escaped \\ \{ \} and the non-breaking blank \~.
//  2. Skipped: the font table, style sheet, information, pictures, headers and footers, and
//     every {\* ...} destination; any other control word is ignored.
//  3. Never fails: unbalanced groups end at the end of the text; a text that does not start
//     with "{\rtf" is shown as plain text.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QString>

namespace tv::controls {

QString RtfToHtml(const CString& rtf);

} // namespace tv::controls
