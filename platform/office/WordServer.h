// Our automation server "Word.Application": the part of Word's object model that this system's
// writers use (Application, Documents, Document, PageSetup, Selection, Font), over documents of
// plain paragraphs (WordDocx.h).
//
//  1. Documents.Open reads a text file in the encoding it is given (1253 Greek Windows, 737
//     Greek DOS, 65001 UTF-8; 1253 when left out), one paragraph per line, or a .docx.
//  2. PageSetup and Font objects are live: a property written through one changes the document
//     (or the selection) at once; writing an object back (Document.PageSetup = ps,
//     Selection.Font = f) copies its values. A value Word would refuse (an unknown paper, a
//     negative margin, an empty font name) is the object's error and changes nothing.
//  3. The selection is an insertion point until Document.Select selects the whole document; a
//     font set on the whole selection is the document's font.
//  4. Document.SaveAs writes Word's own format (FileFormat 0, 12 or 16: a .docx) or plain text
//     (2, 7) in the encoding given; PrintOut prints the pages on the application's printer
//     (the print spooler's default one) in the document's font.
//  5. After Close a document, and after Quit the application, answer every call with their
//     error (RPC_E_DISCONNECTED for the quit application), as objects of a gone server do.
#pragma once

#include <QtCore/QString>

namespace tv::office {

inline const QString kWordProgId = QStringLiteral("Word.Application");

// Registers the server under "Word.Application" (again: replaces the registration).
void RegisterWordServer();
// Registers it the first time it is called in the process; later calls do nothing, so a test
// that unregistered the server to play "Word not installed" keeps it so.
void EnsureWordServer();

} // namespace tv::office
