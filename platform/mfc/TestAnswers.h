// Unattended answers for the windows of a whole program (TV_TEST_ANSWERS).
//
// The variable holds a comma-separated list of answers, used in order as windows open:
//   dialog:<template id>:<control id>   when a modal dialog of that template opens, press the
//                                       control (WM_COMMAND with BN_CLICKED, as a click
//                                       sends); for a popup menu the entry is taken when the
//                                       menu holds the command <control id> (the first number
//                                       is the menu's resource id, for the reader)
//   msgbox:<button id>                  when a message box opens, answer it with the button
// Only the next answer in the list is looked at: a window it does not fit is left to the user
// as usual (offscreen a dialog says on stderr that it waits), and the answer waits for a
// window that fits. Ids are decimal.
//
// Invariants:
//  1. An answer is used once; what is left can be read with PendingTestAnswers().
//  2. Installing replaces the layer's modal hook, box responder and menu responder (an empty
//     list too: windows then wait for the user, also offscreen); RemoveTestAnswers takes them
//     away again.
//  3. A malformed entry is refused as a whole: nothing is installed and the error names it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tv {

// Parses and installs the answers. FALSE (with *error) for a malformed list.
bool InstallTestAnswers(const QString& answers, QString* error = nullptr);
// Removes the hooks and the answers left.
void RemoveTestAnswers();
// Installs the answers of TV_TEST_ANSWERS when it is set; FALSE for a malformed value (the
// reason goes to stderr). TRUE when the variable is not set.
bool InstallTestAnswersFromEnvironment();
// The answers not used yet, in their written form.
QStringList PendingTestAnswers();

} // namespace tv
