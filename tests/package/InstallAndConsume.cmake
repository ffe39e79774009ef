# cmake -DTV_SETTINGS=<settings.cmake> -P InstallAndConsume.cmake (see CMakeLists.txt beside it).
include(${TV_SETTINGS})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_rc}):\n${_out}\n${_err}")
  endif()
  set(RUN_OUTPUT "${_out}" PARENT_SCOPE)
endfunction()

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

# The guide's example, from its installed copy: the first start makes the database (opening it
# first answers SQL Server's error), the second opens it; each time the window shows the table.
set(example_build ${TV_WORK_DIR}/example)
set(example_run ${TV_WORK_DIR}/example-run)
run("configuring the example" ${CMAKE_COMMAND} -C ${TV_CONSUMER_CACHE} -S ${prefix}/${TV_DOCDIR}/example -B ${example_build}
    -G ${TV_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run("building the example" ${CMAKE_COMMAND} --build ${example_build})
file(MAKE_DIRECTORY ${example_run})
unset(ENV{TV_TEST_ANSWERS})
set(shown
  "window: Αποθήκη - είδη"
  "columns: Κωδικός (left) | Περιγραφή (left) | Μονάδα (centre) | Τιμή (right)"
  "order: CODE ASC"
  "row: Α-100 | Ασπιρίνη 500mg | ΤΕΜ | 3.90"
  "row: Β-150 | Βιταμίνη C 1000mg | ΤΕΜ | 6.50"
  "row: Γ-200 | Γάζες 10x10 | ΚΟΥΤ | 2.10"
  "row: Ε-300 | Επίδεσμος 8cm | ΤΕΜ | 3.40"
  "count: Είδη: 4")
set(first_start
  "database: missing: Cannot open database \"Stock\" requested by the login. The login failed."
  "database: made" ${shown})
set(second_start "database: opened" ${shown})
foreach(start first_start second_start)
  execute_process(COMMAND ${example_build}/Stock --print WORKING_DIRECTORY ${example_run}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 120)
  # The window closes itself: nothing may say that it waits for an answer.
  if(NOT _rc EQUAL 0 OR _err MATCHES "waits for an answer")
    message(FATAL_ERROR "the example's ${start} ended with ${_rc}:\n${_out}\n${_err}")
  endif()
  string(JOIN "\n" _expected ${${start}})
  if(NOT _out STREQUAL "${_expected}\n")
    message(FATAL_ERROR "the example's ${start} printed\n${_out}\ninstead of\n${_expected}")
  endif()
endforeach()
if(NOT EXISTS ${example_run}/Data/Stock.sqlite)
  message(FATAL_ERROR "the example's database is not Data/Stock.sqlite in its folder")
endif()
message(STATUS "the example ran:\n${_out}")
