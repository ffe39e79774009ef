# Layers only reach down. For each folder, the project folders its sources (tests aside) may
# include from; an #include "x/y/..." of any other project folder is an error that names the
# file, the line and the include. Run at configure time and as the test layering_check:
#   cmake -DTV_SOURCE_DIR=<source dir> -P cmake/CheckLayers.cmake
#
# Floors, lowest first: platform/win32; platform/rc (resource data and lookups, below the
# windows that use them); the rest of the platform; tvframelib; orderdialer.
#
# Inside tvframelib each subsystem folder has a floor of its own (the table _framelib_floors):
#   core          strings, dates, numbers, files: the session's formats are its own
#   data          the session, ADO wrappers, the catalogue and the dictionary
#   net, devices  sockets and mail; cash registers and displays: on data and core only
#   controls      the data-entry controls and their protocol, the toolbar
#   lists         the list controls and their in-place editing (the grid editors are registered
#                 from above, as are the list's report and the form grid's dictionary)
#   frame         frames, views, MDI dialogs
#   params        the dictionary-driven set-ups, code-entry fields and parameter dialogs, the
#                 lists' grid editors
#   cards         tabbed cards and property sheets, whose pages set up their fields through the
#                 dictionary; the screen criteria
#   chart, office charts; the Excel, Word and report-engine bridges, the import
#   print         the report engine, printer definitions, preview and output; the data export
#   backup        backup and restore
#   admin         companies, users, groups and rights
# A folder stands on the folders listed with it; the checker refuses a table whose folder
# names one that is not listed before it, so the floors have no cycle. res/ holds resource
# scripts only (they read the ids of every folder); tvres/ is a resource module of its own.
cmake_policy(VERSION 3.25)

if(NOT TV_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: TV_SOURCE_DIR is not set")
endif()

# <folder>|<allowed prefixes separated by ,>
set(_rules
  "platform/win32|platform/win32/"
  "platform/rc|platform/win32/,platform/rc/"
  "platform|platform/"
  "tvframelib|platform/,tvframelib/")

# <tvframelib folder>|<the tvframelib folders below it that it stands on, separated by ,>
set(_framelib_floors
  "tvres|"
  "core|"
  "data|core"
  "net|core,data"
  "devices|core,data"
  "controls|core,data"
  "lists|core,data,controls"
  "frame|core,data,controls,lists"
  "params|core,data,controls,lists,frame"
  "cards|core,data,controls,lists,frame,params"
  "chart|core,data,controls,lists,frame,params"
  "office|core,data,controls,lists,frame,params"
  "print|core,data,net,controls,lists,frame,params,office"
  "backup|core,data,net,controls,lists,frame,params,office,print"
  "admin|core,data,net,controls,lists,frame,params,cards,office,print,backup")

set(_faults)
set(_below)
foreach(floor ${_framelib_floors})
  string(REPLACE "|" ";" _parts "${floor}")
  list(GET _parts 0 _folder)
  set(_allowed "platform/,tvframelib/${_folder}/")
  list(LENGTH _parts _n)
  if(_n GREATER 1)
    list(GET _parts 1 _stands)
    string(REPLACE "," ";" _stands "${_stands}")
    foreach(s ${_stands})
      if(NOT s IN_LIST _below)
        list(APPEND _faults "the floor of tvframelib/${_folder} names ${s}, which is not below it")
      endif()
      string(APPEND _allowed ",tvframelib/${s}/")
    endforeach()
  endif()
  list(APPEND _below ${_folder})
  list(APPEND _rules "tvframelib/${_folder}|${_allowed}")
endforeach()

foreach(rule ${_rules})
  string(REPLACE "|" ";" _parts "${rule}")
  string(REPLACE "," ";" _parts "${_parts}")
  list(GET _parts 0 _folder)
  list(SUBLIST _parts 1 -1 _allowed)
  file(GLOB_RECURSE _files RELATIVE ${TV_SOURCE_DIR}
       ${TV_SOURCE_DIR}/${_folder}/*.h ${TV_SOURCE_DIR}/${_folder}/*.cpp)
  foreach(f ${_files})
    if(f MATCHES "/tests/")
      continue()
    endif()
    file(STRINGS ${TV_SOURCE_DIR}/${f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
    foreach(line ${_includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${line}")
      # Only includes of the project's own top folders are checked.
      string(REGEX MATCH "^[^/]+" _top "${_inc}")
      if(NOT _top MATCHES "^(platform|tvframelib|orderdialer)$")
        continue()
      endif()
      set(_ok FALSE)
      foreach(prefix ${_allowed})
        string(FIND "${_inc}" "${prefix}" _at)
        if(_at EQUAL 0)
          set(_ok TRUE)
        endif()
      endforeach()
      if(NOT _ok)
        list(APPEND _faults "${f}: includes \"${_inc}\" (allowed below ${_folder}: ${_allowed})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "Layering: a lower layer includes a higher one:\n  ${_text}")
endif()
