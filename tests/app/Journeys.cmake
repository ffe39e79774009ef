# The pharmacy's journeys, run by ctest from tests/package/CMakeLists.txt:
#   cmake -DTV_SETTINGS=<settings.cmake> -DTV_STEP=build -P Journeys.cmake
#       configures and builds tests/app against the prefix the install test made
#   cmake -DTV_SETTINGS=<settings.cmake> -DTV_STEP=<journey> -DTV_BACKEND=sqlite|postgresql -P Journeys.cmake
#       runs the journey offscreen in a new folder (so the program makes its data on its first
#       start) and compares what the user saw; the PostgreSQL run is skipped without TV_PG_HOST
cmake_minimum_required(VERSION 3.25)
include(${TV_SETTINGS})

set(prefix ${TV_WORK_DIR}/prefix)
set(app_build ${TV_APP_BUILD_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../package/ScriptSteps.cmake)

if(TV_STEP STREQUAL "build")
  run("configuring the pharmacy" ${CMAKE_COMMAND} -C ${TV_CONSUMER_CACHE} -S ${TV_APP_SOURCE} -B ${app_build}
      -G ${TV_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
  run("building the pharmacy" ${CMAKE_COMMAND} --build ${app_build})
  return()
endif()

# What the user sees on each journey, in order; again_<journey>: what the next start (journey
# start in the same folder) shows of it; then_<journey>: the journey run next in the same folder;
# pictures_<journey>: the windows it saves besides the login, companies and products.
set(seen_start
  "seen: login dialog"
  "seen: company dialog \"Επιλογή εταιρείας ή οικονομικής Χρήσης\""
  "seen: company: ΦΑΡΜ01 | Φαρμακείο Παπαδόπουλου | 2026"
  "seen: company: ΦΑΡΜ02 | Φαρμακείο Αλεξίου | 2026"
  "seen: main window \"Φαρμακείο - Φαρμακείο Παπαδόπουλου\""
  "seen: user ΜΑΡΙΑ in company ΦΑΡΜ01"
  "seen: list \"Είδη φαρμακείου\": 15 rows on page 1 of 2"
  "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 3.90")
set(seen_edit-price ${seen_start}
  "seen: focus on ΑΣΠ01"
  "seen: editor on Περιγραφή shows Aspirin 500mg 20 δισκία, Enter"
  "seen: editor on Κατηγορία shows ΦΑΡ, Enter"
  "seen: editor on Τιμή shows 3.90, typed 4,25"
  "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 4.25"
  "seen: read again: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 4.25"
  "seen: closing the main window")
set(again_edit-price "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 4.25")
set(seen_record ${seen_start}
  "seen: focus on ΑΣΠ01"
  "seen: product card \"Καρτέλα είδους"
  ": ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ Φάρμακα | 3.90"
  "seen: lookup \"Κατηγορίες ειδών\": ΚΑΛ | Καλλυντικά / ΣΥΜ | Συμπληρώματα διατροφής / ΥΓΕ | Υγειονομικό υλικό / ΦΑΡ | Φάρμακα"
  "seen: chose ΣΥΜ"
  ": ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΣΥΜ Συμπληρώματα διατροφής | 3.90"
  "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΣΥΜ | 3.90"
  "seen: database: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΣΥΜ | 3.90"
  "seen: focus on ΘΕΡ01"
  "seen: product card \"Καρτέλα είδους"
  ": ΘΕΡ01 | Θερμόμετρο ψηφιακό | ΥΓΕ Υγειονομικό υλικό | \n"
  "seen: typed the price 2,80"
  "seen: row: ΘΕΡ01 | Θερμόμετρο ψηφιακό | ΥΓΕ | 2.80"
  "seen: database: ΘΕΡ01 | Θερμόμετρο ψηφιακό | ΥΓΕ | 2.80"
  "seen: closing the main window")
set(again_record "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΣΥΜ | 3.90")
# The record dialog's question whether to store the change, answered Yes, for each of the two
# products.
set(answers_record "msgbox:6,msgbox:6")
set(seen_print ${seen_start}
  "seen: print dialog, output Εκτύπωση.pdf"
  "seen: printed to Εκτύπωση.pdf"
  "seen: closing the main window")
set(seen_export ${seen_start}
  "seen: exported to Είδη φαρμακείου.xlsx"
  "seen: workbook row 1: Κωδικός | Περιγραφή | Κατηγορία | Τιμή"
  "seen: workbook row 4: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 3.90"
  "seen: workbook row 10: ΘΕΡ01 | Θερμόμετρο ψηφιακό | ΥΓΕ | \n"
  "seen: workbook row 16: ΟΙΝ01 | Οινόπνευμα 70% 250ml | ΥΓΕ | 1.80"
  "seen: closing the main window")
# The windows the user answers through TV_TEST_ANSWERS: the export's closing box with OK.
set(answers_export "msgbox:1")
set(seen_backup ${seen_start}
  "seen: menu Αρχείο: Αντίγραφο ασφαλείας... | Επαναφορά αντιγράφου... | Έξοδος"
  "seen: dialog \"Αντίγραφο ασφαλείας της εταιρείας\": folder Αντίγραφα"
  "seen: backups: 1 archive in Zipped"
  "seen: editor on Τιμή shows 3.90, typed 4,25"
  "seen: read again: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 4.25"
  "seen: dialog \"Επαναφορά αντιγράφου της εταιρείας\": folder Αντίγραφα"
  "seen: file dialog: chose the archive of the backup"
  "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 3.90"
  "seen: database: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 3.90"
  "seen: closing the main window")
set(again_backup "seen: row: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 3.90")
# The backup's question and closing box (Yes, OK); the restore's question, the kind of backup
# (a complete one), the replacement of the company database and the closing box (Yes, Yes, Yes, OK).
set(answers_backup "msgbox:6,msgbox:1,msgbox:6,msgbox:6,msgbox:6,msgbox:1")
set(pictures_backup backup restore)
set(seen_rights ${seen_start}
  "seen: system menu: Επαναφορά | Μετακίνηση | Αλλαγή μεγέθους | Ελαχιστοποίηση | Μεγιστοποίηση | Κλείσιμο | Ορισμός Δικαιωμάτων"
  "seen: groups \"Ομάδες Χρηστών\": ADMIN | Διαχειριστές | Όχι / ΒΟΗ | Βοηθοί φαρμακείου | Όχι"
  "seen: chose ΒΟΗ"
  "seen: rights editor \"Aπαγόρευση Ομάδας: Βοηθοί φαρμακείου σε [ Φαρμακείο - Φαρμακείο Παπαδόπουλου ]"
  "seen: ticked: Ε&παναφορά αντιγράφου..."
  "seen: database: denied to ΒΟΗ: Επαναφορά αντιγράφου..."
  "seen: closing the main window")
# The rights editor's question whether to store the changes, answered Yes.
set(answers_rights "msgbox:6")
set(pictures_rights groups rights)
# After the rights journey, in the same folder: the assistant logs in and finds the command denied.
set(then_rights rights-denied)
set(seen_rights-denied
  "seen: login dialog"
  "seen: user ΝΙΚΟΣ in company ΦΑΡΜ01"
  "seen: system menu: Επαναφορά | Μετακίνηση | Αλλαγή μεγέθους | Ελαχιστοποίηση | Μεγιστοποίηση | Κλείσιμο\n"
  "seen: menu Αρχείο: Αντίγραφο ασφαλείας... | Επαναφορά αντιγράφου... (greyed) | Έξοδος"
  "seen: Επαναφορά αντιγράφου opened nothing"
  "seen: closing the main window")
# What the report's PDF reads (pdftotext -layout), in order.
set(pdf_print "Είδη φαρμακείου" "Κωδικός +Περιγραφή +Κατηγορία +Τιμή" "ΑΣΠ01 +Aspirin 500mg 20 δισκία +ΦΑΡ +3.90"
              "ΟΙΝ01 +Οινόπνευμα 70% 250ml +ΥΓΕ +1.80" "Σελίδα 1 από 1")
list(APPEND seen_start "seen: closing the main window")
if(NOT DEFINED seen_${TV_STEP})
  message(FATAL_ERROR "no journey ${TV_STEP}")
endif()

set(env QT_QPA_PLATFORM=offscreen)
if(DEFINED answers_${TV_STEP})
  list(APPEND env TV_TEST_ANSWERS=${answers_${TV_STEP}})
else()
  list(APPEND env --unset=TV_TEST_ANSWERS)
endif()
if(TV_BACKEND STREQUAL "postgresql")
  if("$ENV{TV_PG_HOST}" STREQUAL "")
    message("PostgreSQL half skipped: TV_PG_HOST is not set (scripts/pg-cluster start provides a server)")
    return() # ctest counts the run as skipped by this message (SKIP_REGULAR_EXPRESSION)
  endif()
else()
  list(APPEND env --unset=TV_PG_HOST)
endif()
# The passwords of this run: the users' and the built-in account's, made for it.
string(RANDOM LENGTH 16 _user_password)
string(RANDOM LENGTH 16 _assistant_password)
string(RANDOM LENGTH 20 _tarvo_password)
set(folder ${TV_WORK_DIR}/../journeys/${TV_STEP}-${TV_BACKEND})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder}/windows ${folder}/tmp)
# The windows the user saw are kept as pictures beside the run's data.
list(APPEND env TV_PHARMACY_PASSWORD=${_user_password} TV_PHARMACY_ASSISTANT_PASSWORD=${_assistant_password} TV_TARVO_PASSWORD=${_tarvo_password} TV_PHARMACY_GRAB=${folder}/windows
     TMPDIR=${folder}/tmp)
# Runs `journey` in the folder and checks that the user saw the lines of `expected`, in order.
function(journey name expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${app_build}/Pharmacy --journey ${name}
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err
                  TIMEOUT 240)
  message(STATUS "the journey ${name} on ${TV_BACKEND}:\n${_out}")
  set(_at 0)
  foreach(line IN LISTS ${expected})
    string(SUBSTRING "${_out}" ${_at} -1 _rest)
    string(FIND "${_rest}" "${line}" _found)
    if(_found LESS 0)
      message(FATAL_ERROR "the user did not see (after what came before): ${line}\nexit code ${_rc}\n${_out}\n${_err}")
    endif()
    math(EXPR _at "${_at} + ${_found}")
  endforeach()
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the pharmacy ended with ${_rc}:\n${_out}\n${_err}")
  endif()
  # The journey answered every dialog it saw: none may be reported as waiting for nobody.
  if(_err MATCHES "waits for an answer")
    message(FATAL_ERROR "standard error says a dialog waits with nothing to answer it, though the journey answered each:\n${_err}")
  endif()
endfunction()

journey(${TV_STEP} seen_${TV_STEP})
foreach(window login companies products ${pictures_${TV_STEP}})
  if(NOT EXISTS ${folder}/windows/pharmacy-${window}.png)
    message(FATAL_ERROR "the ${window} window was not saved as a picture")
  endif()
endforeach()
if(DEFINED pdf_${TV_STEP})
  # The print dialog's PDF file (no printer is installed here) goes to the temporary folder.
  expect_pdf_reads(${folder}/tmp/Εκτύπωση.pdf pdf_${TV_STEP})
endif()
if(DEFINED again_${TV_STEP})
  journey(start again_${TV_STEP})
endif()
if(DEFINED then_${TV_STEP})
  list(FILTER env EXCLUDE REGEX "^TV_TEST_ANSWERS=")
  list(APPEND env --unset=TV_TEST_ANSWERS)
  journey(${then_${TV_STEP}} seen_${then_${TV_STEP}})
endif()
