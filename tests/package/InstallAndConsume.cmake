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
  ${TV_ORDERDIALERDIR}/OrderDialer ${TV_ORDERDIALERDIR}/OrderDialer.ini)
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

# A program built on the package alone.
set(configure ${CMAKE_COMMAND} -C ${TV_CONSUMER_CACHE} -S ${TV_CONSUMER_SOURCE} -B ${build}
    -G ${TV_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run("configuring the consumer" ${configure})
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
