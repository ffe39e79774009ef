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

# tv_add_resources: cmake/TVResources.cmake (installed with the TVSuite package as well).
include(${CMAKE_CURRENT_LIST_DIR}/TVResources.cmake)
