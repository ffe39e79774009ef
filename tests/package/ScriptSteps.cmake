# Steps shared by the package test and the pharmacy's journeys (cmake -P scripts).

# Runs the command of ARGN; stops the script with `what`, the exit code and both outputs when it
# fails. Its standard output is left in RUN_OUTPUT.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_rc}):\n${_out}\n${_err}")
  endif()
  set(RUN_OUTPUT "${_out}" PARENT_SCOPE)
endfunction()

# Checks that the PDF file `pdf`, as pdftotext -layout reads it, matches the regular expressions
# of the list named `patterns`, each after the one before.
function(expect_pdf_reads pdf patterns)
  find_program(PDFTOTEXT pdftotext REQUIRED)
  run("reading ${pdf}" ${PDFTOTEXT} -layout ${pdf} -)
  set(_text "${RUN_OUTPUT}")
  foreach(pattern IN LISTS ${patterns})
    if(NOT _text MATCHES "${pattern}")
      message(FATAL_ERROR "${pdf} does not read \"${pattern}\" (after what came before):\n${RUN_OUTPUT}")
    endif()
    string(REGEX REPLACE "^.*(${pattern})" "\\1" _text "${_text}")
  endforeach()
endfunction()
