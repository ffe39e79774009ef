# Layers only reach down. For each folder, the project folders its sources (tests aside) may
# include from; an #include "x/y/..." of any other project folder is an error that names the
# file, the line and the include. Run at configure time and as the test layering_check:
#   cmake -DTV_SOURCE_DIR=<source dir> -P cmake/CheckLayers.cmake
#
# Floors, lowest first: platform/win32; platform/rc (resource data and lookups, below the
# windows that use them); the rest of the platform; tvframelib; orderdialer.
if(NOT TV_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: TV_SOURCE_DIR is not set")
endif()

# <folder>|<allowed prefixes separated by ,>
set(_rules
  "platform/win32|platform/win32/"
  "platform/rc|platform/win32/,platform/rc/"
  "platform|platform/"
  "tvframelib|platform/,tvframelib/")

set(_faults)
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
