# cmake -DTV_SETTINGS=<settings.cmake> -P InstallAndConsume.cmake (see CMakeLists.txt beside it).
include(${TV_SETTINGS})

include(${CMAKE_CURRENT_LIST_DIR}/ScriptSteps.cmake)

set(prefix ${TV_WORK_DIR}/prefix)
set(build ${TV_WORK_DIR}/consumer)
file(REMOVE_RECURSE ${TV_WORK_DIR})

run("cmake --install" ${CMAKE_COMMAND} --install ${TV_BUILD_DIR} --prefix ${prefix})

# The layout: versioned libraries with their soname links, the resource library beside them,
# the compiler, the headers, the package, the order client with its settings file.
set(expected
  ${TV_LIBDIR}/libTVPlatform.so.${TV_VERSION} ${TV_LIBDIR}/libTVPlatform.so.${TV_SOVERSION} ${TV_LIBDIR}/libTVPlatform.so
  ${TV_LIBDIR}/libTVFrameLib.so.${TV_VERSION} ${TV_LIBDIR}/libTVFrameLib.so.${TV_SOVERSION} ${TV_LIBDIR}/libTVFrameLib.so
  ${TV_LIBDIR}/libTVRes.so
  ${TV_BINDIR}/tvrc
  ${TV_INCLUDEDIR}/platform/mfc/String.h ${TV_INCLUDEDIR}/tvframelib/data/TVWinApp.h
  ${TV_INCLUDEDIR}/tvframelib/tvres/TVResIds.h
  ${TV_LIBDIR}/cmake/TVSuite/TVSuiteConfig.cmake ${TV_LIBDIR}/cmake/TVSuite/TVSuiteConfigVersion.cmake
  ${TV_LIBDIR}/cmake/TVSuite/TVResources.cmake
  ${TV_ORDERDIALERDIR}/OrderDialer ${TV_ORDERDIALERDIR}/OrderDialer.ini
  ${TV_DOCDIR}/GUIDE.md ${TV_DOCDIR}/example/CMakeLists.txt ${TV_DOCDIR}/example/Stock.cpp
  ${TV_DOCDIR}/example/StockWindow.h ${TV_DOCDIR}/example/StockWindow.cpp
  ${TV_DOCDIR}/example/Stock.rc ${TV_DOCDIR}/example/StockIds.h)
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE _headers LIST_DIRECTORIES true RELATIVE ${prefix}/${TV_INCLUDEDIR} ${prefix}/${TV_INCLUDEDIR}/*)
list(FILTER _headers INCLUDE REGEX "(^|/)tests(/|$)")
if(_headers)
  message(FATAL_ERROR "test folders installed with the headers: ${_headers}")
endif()
# A header whose opening comment says it is internal to the library is not installed.
foreach(h ${TV_INTERNAL_HEADERS})
  if(EXISTS ${prefix}/${TV_INCLUDEDIR}/${h})
    message(FATAL_ERROR "an internal header is installed: ${h}")
  endif()
endforeach()
file(GLOB_RECURSE _headers RELATIVE ${prefix}/${TV_INCLUDEDIR} ${prefix}/${TV_INCLUDEDIR}/*.h)
set(_internal)
foreach(h ${_headers})
  file(READ ${prefix}/${TV_INCLUDEDIR}/${h} _text LIMIT 6000)
  string(FIND "${_text}" "#pragma once" _end)
  string(SUBSTRING "${_text}" 0 ${_end} _opening)
  if(_opening MATCHES "Internals? (to|of|helpers)|[Nn]ot part of the|[Nn]ot for use outside")
    list(APPEND _internal ${h})
  endif()
endforeach()
if(_internal)
  message(FATAL_ERROR "installed headers that say they are internal: ${_internal}")
endif()
# The package hands programs no code-generation option of the library's own.
file(READ ${prefix}/${TV_LIBDIR}/cmake/TVSuite/TVSuiteTargets.cmake _targets)
if(_targets MATCHES "-fno-delete-null-pointer-checks")
  message(FATAL_ERROR "the package's targets pass -fno-delete-null-pointer-checks on to every program")
endif()
# Installed programs find every library they need through their run paths, and never in the
# build tree.
foreach(program ${TV_BINDIR}/tvrc ${TV_ORDERDIALERDIR}/OrderDialer)
  run("ldd ${program}" ldd ${prefix}/${program})
  if(RUN_OUTPUT MATCHES "not found")
    message(FATAL_ERROR "${program} misses libraries:\n${RUN_OUTPUT}")
  endif()
  string(REGEX MATCHALL "libTV[A-Za-z]+\\.so[^ ]* => [^ ]+" _tv "${RUN_OUTPUT}")
  foreach(line ${_tv})
    if(NOT line MATCHES "=> ${prefix}/")
      message(FATAL_ERROR "${program} loads a library from outside the prefix: ${line}")
    endif()
  endforeach()
endforeach()

# A program built on the package alone, with the other compiler than the library's and no C++
# standard set by the program.
if(NOT EXISTS "${TV_CONSUMER_CXX}")
  message(FATAL_ERROR "the consumer's compiler is missing (${TV_CONSUMER_CXX}): scripts/install-deps installs g++ and clang++")
endif()
set(configure ${CMAKE_COMMAND} -C ${TV_CONSUMER_CACHE} -S ${TV_CONSUMER_SOURCE} -B ${build}
    -G ${TV_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run("configuring the consumer" ${configure})
file(STRINGS ${build}/CMakeCache.txt _compiler REGEX "^CMAKE_CXX_COMPILER:[A-Z]+=")
string(REGEX REPLACE "^[^=]*=" "" _compiler "${_compiler}")
if(NOT _compiler STREQUAL TV_CONSUMER_CXX)
  message(FATAL_ERROR "the consumer is not built with ${TV_CONSUMER_CXX}: ${_compiler}")
endif()
run("building the consumer" ${CMAKE_COMMAND} --build ${build})

set(ENV{TV_TEST_ANSWERS} "msgbox:6")
run("running the consumer" ${build}/consumer)
foreach(line "string: Να συνεχίσω;" "TVRes: TVRes" "answer: 6")
  string(FIND "${RUN_OUTPUT}" "${line}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "the consumer did not print \"${line}\":\n${RUN_OUTPUT}")
  endif()
endforeach()
message(STATUS "installed into ${prefix}; the consumer ran:\n${RUN_OUTPUT}")

# The guide's example, from its installed copy, mode by mode in one folder: the first start
# makes the database (opening it first answers SQL Server's error), the later ones open it.
set(example_build ${TV_WORK_DIR}/example)
set(example_run ${TV_WORK_DIR}/example-run)
run("configuring the example" ${CMAKE_COMMAND} -C ${TV_CONSUMER_CACHE} -S ${prefix}/${TV_DOCDIR}/example -B ${example_build}
    -G ${TV_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run("building the example" ${CMAKE_COMMAND} --build ${example_build})
file(MAKE_DIRECTORY ${example_run})
unset(ENV{TV_TEST_ANSWERS})

# Runs the example with `args` (a list) and the answers `answers` (empty: none) and checks that
# it printed the lines of the list `expected`, exactly, and ended with 0; a mode answers what it
# opens, so nothing may be reported as waiting or answered by default.
function(example what args answers expected)
  if(answers STREQUAL "")
    unset(ENV{TV_TEST_ANSWERS})
  else()
    set(ENV{TV_TEST_ANSWERS} "${answers}")
  endif()
  execute_process(COMMAND ${example_build}/Stock ${args} WORKING_DIRECTORY ${example_run}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 120)
  unset(ENV{TV_TEST_ANSWERS})
  if(NOT _rc EQUAL 0 OR _err MATCHES "waits for an answer|without a responder")
    message(FATAL_ERROR "the example's ${what} ended with ${_rc}:\n${_out}\n${_err}")
  endif()
  string(JOIN "\n" _expected ${${expected}})
  if(NOT _out STREQUAL "${_expected}\n")
    message(FATAL_ERROR "the example's ${what} printed\n${_out}\ninstead of\n${_expected}")
  endif()
  message(STATUS "the example's ${what} printed:\n${_out}")
endfunction()

set(shown
  "window: Αποθήκη - είδη"
  "columns: Κωδικός (left) | Περιγραφή (left) | Μονάδα (centre) | Τιμή (right) | Αλλαγή (centre)"
  "order: CODE ASC"
  "row: Α-100 | Ασπιρίνη 500mg | ΤΕΜ | 3,90 | 15 Ιαν 2026"
  "row: Β-150 | Βιταμίνη C 1000mg | ΤΕΜ | 1.234,50 | 20 Νοε 2025"
  "row: Γ-200 | Γάζες 10x10 | ΚΟΥΤ | 2,10 | 1 Μαρ 2026"
  "row: Ε-300 | Επίδεσμος 8cm | ΤΕΜ | 3,40 | "
  "count: Είδη: 4")
set(first_start
  "database: missing: Cannot open database \"Stock\" requested by the login. The login failed."
  "database: made" ${shown})
example("first start" --print "" first_start)
if(NOT EXISTS ${example_run}/Data/Stock.sqlite)
  message(FATAL_ERROR "the example's database is not Data/Stock.sqlite in its folder")
endif()
set(second_start "database: opened" ${shown})
example("second start" --print "" second_start)
# Without a mode the window waits for its user: the answer list closes it.
set(answered "database: opened")
example("window closed by TV_TEST_ANSWERS" "" "dialog:100:1" answered)

# The price edited in the list: the misread number refused with a box (answered OK), the
# Greek one written back and read back with a bound parameter.
set(edited
  "database: opened"
  "typed: 12.50"
  "refused: 12.50"
  "typed: 4,10"
  "row: Α-100 | Ασπιρίνη 500mg | ΤΕΜ | 4,10 | 15 Ιαν 2026"
  "database: 4.10")
example("edit" --edit "msgbox:1" edited)

# An item added through the window's menu (its editors typed by the program), read back with
# its empty date column as NULL, and deleted again through the menu (the question answered Yes).
set(records
  "database: opened"
  "menu: Νέο είδος"
  "row: Δ-400 | Γάντια νιτριλίου | ΚΟΥΤ | 7,50 | "
  "database: 7.50, CHANGED NULL"
  "menu: Διαγραφή"
  "asked: Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ\;"
  "rows: 4"
  "database: no price")
example("records" --records "" records)

# The list printed through the print manager and on its own pages into PDF files, and exported
# to a workbook; the files are read back with pdfinfo, pdftotext and openpyxl.
set(report_folder ${TV_WORK_DIR}/example-report)
set(reported
  "database: opened"
  "destination: 3 Γραφική εκτύπωση/Αποστολή Fax"
  "print dialog: Είδη.pdf"
  "print dialog: Σελίδες.pdf"
  "destination: 5 Εξαγωγή σε αρχείο"
  "file dialog: Είδη.xlsx"
  "written: Είδη.pdf"
  "written: Σελίδες.pdf"
  "written: Είδη.xlsx")
example("report" "--report;${report_folder}" "" reported)
find_program(PDFINFO pdfinfo REQUIRED)
# What each PDF reads (pdftotext -layout), in order.
set(pdf_Είδη
  "^ - Σελ\\. +1 +[0-9/]+ [0-9:]+ - Σελ\\. +1\n"
  "Αποθήκη - είδη"
  "Κωδικός +Περιγραφή +Μονάδα +Τιμή +Αλλαγή"
  "Α-100 +Ασπιρίνη 500mg +ΤΕΜ +4,10 15 Ιαν 2026"
  "Β-150 +Βιταμίνη C 1000mg +ΤΕΜ +1.234,50 20 Νοε 2025"
  "Ε-300 +Επίδεσμος 8cm +ΤΕΜ +3,40")
set(pdf_Σελίδες
  "Stock +Αποθήκη - είδη +[0-9/]+ [0-9:]+"
  "Κωδικός +Περιγραφή +Μονάδα +Τιμή +Αλλαγή"
  "Α-100 +Ασπιρίνη 500mg +ΤΕΜ +4,10 +15 Ιαν 2026"
  "Ε-300 +Επίδεσμος 8cm +ΤΕΜ +3,40"
  "Αποθήκη Παπαδόπουλου +Σελίδα 1 από 1")
foreach(pdf Είδη Σελίδες)
  run("reading ${pdf}.pdf" ${PDFINFO} ${report_folder}/${pdf}.pdf)
  if(NOT RUN_OUTPUT MATCHES "Pages: +1\n")
    message(FATAL_ERROR "${pdf}.pdf is not one page:\n${RUN_OUTPUT}")
  endif()
  expect_pdf_reads(${report_folder}/${pdf}.pdf pdf_${pdf})
endforeach()
# the system's python3, the one python3-openpyxl serves
find_program(PYTHON3 python3 HINTS /usr/bin REQUIRED)
run("reading Είδη.xlsx (python3-openpyxl)" ${PYTHON3} -c "
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows():
    print(' | '.join('%s (%s)' % (c.value, c.number_format) for c in row if c.value is not None))
" ${report_folder}/Είδη.xlsx)
string(JOIN "\n" _expected
  "Αποθήκη - είδη (General)"
  "Κωδικός (General) | Περιγραφή (General) | Μονάδα (General) | Τιμή (General) | Αλλαγή (General)"
  "Α-100 (@) | Ασπιρίνη 500mg (@) | ΤΕΜ (@) | 4.1 (###,##0.00) | 15 Ιαν 2026 (@)"
  "Β-150 (@) | Βιταμίνη C 1000mg (@) | ΤΕΜ (@) | 1234.5 (###,##0.00) | 20 Νοε 2025 (@)"
  "Γ-200 (@) | Γάζες 10x10 (@) | ΚΟΥΤ (@) | 2.1 (###,##0.00) | 1 Μαρ 2026 (@)"
  "Ε-300 (@) | Επίδεσμος 8cm (@) | ΤΕΜ (@) | 3.4 (###,##0.00)")
if(NOT RUN_OUTPUT STREQUAL "${_expected}\n")
  message(FATAL_ERROR "Είδη.xlsx reads\n${RUN_OUTPUT}\ninstead of\n${_expected}")
endif()

# Number pictures, typed numbers and dates as the library writes and reads them.
set(formats
  "picture: 1234.5 with 999,999.99 -> [  1,234.50]"
  "picture: 1234.5 with @E999,999.99 -> [  1.234,50]"
  "picture: 1234.5 with @E 999,999.99 -> [  1.234,50]"
  "picture: -3.4 with @E999.99 -> [ -3,40]"
  "picture: 42 with @Z9999 -> [0042]"
  "picture: 1234.5 with @E99.9 -> [**,*]"
  "picture: 7 with @+99 -> [+7]"
  "workbook format: @E999,999.99 -> [###.##0,00]"
  "workbook format: @E 999,999.99 -> [ ###.##0,00]"
  "typed: 12,50 -> 12.50"
  "typed: 12.50 -> 1250"
  "typed: 1.234,50 -> 1234.50"
  "typed: 12.50 by @E999,999.99 -> 1250"
  "typed: 12,50 by 999,999.99 -> 1250"
  "typed: 7.500 as int -> 7500"
  "typed: 12,5 as int -> refused"
  "date: 20260115 -> 15/01/26"
  "date: NULL -> [  /  /  ]"
  "qt: Αποθήκη - είδη"
  "qt: Αποθήκη - είδη")
example("formats" --formats "" formats)
