// Journeys: a person at the keyboard, scripted, for unattended runs of the pharmacy (tests and
// `scripts/run app`). A journey is a list of steps; every 50 ms the next step looks whether what
// it waits for is on the screen (a dialog, the main window, a list with rows, an editor) and
// then presses keys into the window that has the focus, as a person would. What the person
// sees is printed on standard output, one "seen: ..." line each, for the test to compare.
//
//  1. Each tick is a timer of its own, armed before the step acts, so a step whose key opens a
//     modal window (a dialog, an in-place editor) does not stop the journey: the next step runs
//     inside that window's loop.
//  2. With TV_PHARMACY_GRAB naming a folder, the windows the user sees are saved there as
//     pharmacy-<window>.png (login, companies, products, price-edit, product,
//     product-changed, lookup, print, backup, restore, groups, rights).
//  3. Journeys log in as ΜΑΡΙΑ (group ADMIN), except "rights-denied", which logs in as the
//     assistant ΝΙΚΟΣ (TV_PHARMACY_ASSISTANT_PASSWORD) after "rights" has run in the folder.
//  4. A journey that waits longer than 60 s for a step prints "stuck at: <step>" and ends the
//     program with exit code 3.
//  5. While it runs, the journey answers the modal dialogs (the layer's modal hook is its own,
//     so TV_TEST_ANSWERS answers message boxes and menus meanwhile, not dialogs). The layer's
//     notice that a dialog waits with nothing to answer it comes only for a dialog that is in
//     front when the journey gives up (invariant 4).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace pharmacy {

// The journeys known by name.
QStringList JourneyNames();
// Starts journey `name` (the password to type comes from the environment). FALSE with
// *error for an unknown name.
bool StartJourney(const QString& name, QString* error);
// 0 when no journey was started or the one started ran to its end; 3 otherwise.
int JourneyResult();
// Prints one line of what the user sees.
void Say(const QString& line);

} // namespace pharmacy
