# cmake -DTV_SETTINGS=<settings.cmake> -DTV_SOURCE_DIR=<source tree> -P RunApp.cmake
#
# `scripts/run app` without a display, on the pharmacy the journeys' build made: what it prints
# must be true. The journey logs in by itself, so no password is shown; it answers every dialog
# it meets, so none is reported as waiting for nobody; and what the user saw is printed.
include(${TV_SETTINGS})

cmake_path(SET out NORMALIZE ${TV_WORK_DIR}/../run-app)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=TV_PG_HOST
                        ${TV_SOURCE_DIR}/scripts/run app --no-build --out ${out} --app-build ${TV_APP_BUILD_DIR}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 240)
message(STATUS "scripts/run app printed:\n${_out}\n${_err}")
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "scripts/run app ended with ${_rc}")
endif()
if(_out MATCHES "password" OR _err MATCHES "password")
  message(FATAL_ERROR "scripts/run app shows a password offscreen, where nobody logs in with it")
endif()
if(_err MATCHES "waits for an answer")
  message(FATAL_ERROR "scripts/run app says a dialog waits with nothing to answer it, though the journey answered each")
endif()
foreach(line "no display: new data in ${out}/data" "seen: login dialog"
             "seen: read again: ΑΣΠ01 | Aspirin 500mg 20 δισκία | ΦΑΡ | 4.25" "seen: closing the main window")
  string(FIND "${_out}" "${line}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "scripts/run app did not print: ${line}")
  endif()
endforeach()
