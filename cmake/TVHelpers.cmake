# Shared build helpers.
#
# tv_add_tests(<target> <label> <dir> <libs...>)
#   Builds every *.cpp of <dir> into one GoogleTest program <target> and registers each
#   test with ctest under <label>. Does nothing when <dir> holds no sources yet.
function(tv_add_tests target label dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_link_libraries(${target} PRIVATE tvtestsupport GTest::gtest GTest::gmock ${ARGN})
  target_precompile_headers(${target} REUSE_FROM tvtestsupport)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "TV_TEST_DATA=set:${dir}/data"
               TIMEOUT 300)
endfunction()

# tv_glob_sources(<out-var> <dir>...): the *.cpp files directly inside each <dir>.
function(tv_glob_sources out)
  set(_all)
  foreach(d ${ARGN})
    file(GLOB _s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND _all ${_s})
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# tv_add_resources(<target> NAME <module> KIND program|library|tvres SCRIPT <file.rc>
#                  [INCLUDES <dir>...])
#   Compiles the resource script with tvrc (tools/rc) into a C++ source added to <target>;
#   the resources register themselves as module <module> when the target is loaded. Headers
#   the script includes and the icon/bitmap files it names are tracked as dependencies.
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
  foreach(d ${R_INCLUDES})
    list(APPEND _incs -I ${d})
  endforeach()
  add_custom_command(OUTPUT ${_out}
    COMMAND tvrc --name ${R_NAME} --kind ${R_KIND} ${_incs} --depfile ${_out}.d -o ${_out} ${_script}
    DEPENDS tvrc ${_script}
    DEPFILE ${_out}.d
    COMMENT "Compiling resources ${R_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
  set_source_files_properties(${_out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOMOC ON)
endfunction()
