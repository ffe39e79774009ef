# The layering check run on planted includes: the sources of the tree are copied to TV_WORK_DIR,
# then one file at a time is planted in the copy. An include against a floor must be refused
# with the file and the include named; an include the floors allow must pass.
#   cmake -DTV_SOURCE_DIR=<source dir> -DTV_WORK_DIR=<scratch dir> -P cmake/CheckLayersPlanted.cmake
cmake_policy(VERSION 3.25)

if(NOT TV_SOURCE_DIR OR NOT TV_WORK_DIR)
  message(FATAL_ERROR "CheckLayersPlanted: TV_SOURCE_DIR and TV_WORK_DIR must be set")
endif()

file(REMOVE_RECURSE ${TV_WORK_DIR})
foreach(top platform tvframelib orderdialer)
  file(COPY ${TV_SOURCE_DIR}/${top} DESTINATION ${TV_WORK_DIR}
       FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()
file(COPY ${TV_SOURCE_DIR}/cmake/CheckLayers.cmake DESTINATION ${TV_WORK_DIR}/cmake)
set(_checker ${TV_WORK_DIR}/cmake/CheckLayers.cmake)

set(_failed)
# Runs the checker on the copy; `expect` is the text its refusal must contain, or empty when
# the copy must pass.
function(run_check what expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTV_SOURCE_DIR=${TV_WORK_DIR} -P ${_checker}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0)
      set(_failed "${_failed}\n  ${what}: refused, but the floors allow it:\n${out}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${out}" "${expect}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      set(_failed "${_failed}\n  ${what}: expected a refusal naming \"${expect}\", got (${rc}):\n${out}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

run_check("the tree as it is" "")

# <planted file>|<the include it holds>|1 when the include must be refused
set(_cases
  "tvframelib/core/Planted.cpp|tvframelib/data/TVSession.h|1"
  "tvframelib/data/Planted.h|tvframelib/controls/XEdit.h|1"
  "tvframelib/controls/Planted.cpp|tvframelib/params/Param.h|1"
  "tvframelib/lists/Planted.h|tvframelib/frame/ADODialog.h|1"
  "tvframelib/lists/Planted.cpp|tvframelib/print/Print2Txt.h|1"
  "tvframelib/frame/Planted.h|tvframelib/params/Param.h|1"
  "tvframelib/params/Planted.cpp|tvframelib/cards/TabDlg.h|1"
  "tvframelib/frame/Planted.cpp|tvframelib/cards/TVPropertySheet.h|1"
  "tvframelib/net/Planted.cpp|tvframelib/controls/XEdit.h|1"
  "tvframelib/devices/Planted.cpp|tvframelib/net/Mailer.h|1"
  "tvframelib/office/Planted.cpp|tvframelib/print/Print2Txt.h|1"
  "tvframelib/backup/Planted.cpp|tvframelib/admin/UsersGroup.h|1"
  "tvframelib/tvres/Planted.h|tvframelib/core/StringEx.h|1"
  "platform/mfc/Planted.cpp|tvframelib/core/StringEx.h|1"
  "platform/win32/Planted.cpp|platform/mfc/String.h|1"
  "tvframelib/params/Planted.cpp|tvframelib/frame/ADODialog.h|0"
  "tvframelib/print/Planted.cpp|tvframelib/net/Mailer.h|0"
  "tvframelib/admin/Planted.cpp|tvframelib/backup/BkpCommon.h|0"
  "tvframelib/admin/Planted.cpp|tvframelib/cards/TabDlg.h|0"
  "tvframelib/cards/Planted.cpp|tvframelib/params/GetPrmDlg.h|0"
  "tvframelib/core/tests/Planted.cpp|tvframelib/admin/UsersGroup.h|0")
foreach(c ${_cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 file)
  list(GET c 1 inc)
  list(GET c 2 refused)
  file(WRITE ${TV_WORK_DIR}/${file} "// planted\n#include \"${inc}\"\n")
  if(refused)
    run_check("${file} including ${inc}" "${file}: includes \"${inc}\"")
  else()
    run_check("${file} including ${inc}" "")
  endif()
  file(REMOVE ${TV_WORK_DIR}/${file})
endforeach()

# A floor that names a folder above it (a cycle in the table) is refused.
file(READ ${_checker} _text)
string(REPLACE "\"data|core\"" "\"data|core,controls\"" _cycle "${_text}")
file(WRITE ${_checker} "${_cycle}")
run_check("data standing on controls" "the floor of tvframelib/data names controls, which is not below it")
file(WRITE ${_checker} "${_text}")

if(_failed)
  message(FATAL_ERROR "The layering check missed:${_failed}")
endif()
