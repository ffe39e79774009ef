# The resource helper of TVSuite, used inside the source tree and installed with the TVSuite
# package (find_package(TVSuite) includes it).
#
# tv_add_resources(<target> NAME <module> [KIND program|library|tvres] SCRIPT <file.rc>
#                  [INCLUDES <dir>...])
#   Compiles the resource script with the resource compiler tvrc into a C++ source added to
#   <target>; the resources register themselves as module <module> when the target is loaded
#   (KIND program by default). Headers the script includes and the icon/bitmap files it names
#   are tracked as dependencies. The script's own folder is searched first, then the INCLUDES,
#   then TV_RC_DEFAULT_INCLUDES (the package sets it to its header folder, so a script can
#   include the library's resource headers, "tvframelib/tvres/TVResIds.h" for one).
#
# TV_RC_COMPILER names the compiler target: tvrc in the source tree, TVSuite::tvrc from the
# package.
if(NOT DEFINED TV_RC_COMPILER)
  set(TV_RC_COMPILER tvrc)
endif()

function(tv_add_resources target)
  cmake_parse_arguments(R "" "NAME;KIND;SCRIPT" "INCLUDES" ${ARGN})
  if(NOT R_NAME OR NOT R_SCRIPT)
    message(FATAL_ERROR "tv_add_resources: NAME and SCRIPT are required")
  endif()
  if(NOT R_KIND)
    set(R_KIND program)
  endif()
  get_filename_component(_script ${R_SCRIPT} ABSOLUTE)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/tvrc_${R_NAME}.cpp)
  set(_incs)
  foreach(d ${R_INCLUDES} ${TV_RC_DEFAULT_INCLUDES})
    list(APPEND _incs -I ${d})
  endforeach()
  add_custom_command(OUTPUT ${_out}
    COMMAND ${TV_RC_COMPILER} --name ${R_NAME} --kind ${R_KIND} ${_incs} --depfile ${_out}.d -o ${_out} ${_script}
    DEPENDS ${TV_RC_COMPILER} ${_script}
    DEPFILE ${_out}.d
    COMMENT "Compiling resources ${R_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
  set_source_files_properties(${_out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOMOC ON)
endfunction()
