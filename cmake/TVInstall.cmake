# What `cmake --install` puts under the prefix, and the CMake package TVSuite that programs
# built on the library find:
#
#   <libdir>/libTVPlatform.so.<version>, libTVFrameLib.so.<version>   the libraries (with soname
#                                           links), libTVRes.so beside them (the resource library
#                                           that TVFrameLib loads by that name from its own folder)
#   <bindir>/tvrc                           the resource compiler
#   <includedir>/TVSuite/platform/..., <includedir>/TVSuite/tvframelib/...   the public headers,
#                                           included as "platform/mfc/String.h" and so on; each
#                                           compiles on its own. The headers that say they are
#                                           internal to the library (TV_INTERNAL_HEADERS, set in
#                                           the top CMakeLists.txt) are not installed.
#   <docdir>/GUIDE.md, <docdir>/example/    the guide to writing a program on the library and
#                                           its example program (docs/ in the source tree)
#   <libdir>/cmake/TVSuite/                 TVSuiteConfig.cmake: imported targets TVSuite::TVPlatform,
#                                           TVSuite::TVFrameLib and TVSuite::tvrc, the dependencies
#                                           found again, and tv_add_resources (cmake/TVResources.cmake)
#   <TV_INSTALL_ORDERDIALERDIR>/OrderDialer the order client in a folder of its own: it keeps its
#                                           settings file ("OrderDialer.ini", installed empty unless
#                                           one is there already), trace, history and updates beside it
#
# Installed programs and libraries find the libraries through a run path relative to their own
# folder, so the prefix can be moved.
include(CMakePackageConfigHelpers)

set(_tv_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TVSuite)

# The run path from an installed folder (relative to the prefix, or absolute) to the library folder.
function(tv_install_rpath target folder)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE _from)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE _to)
  file(RELATIVE_PATH _rel ${_from} ${_to})
  if(_rel STREQUAL "")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${_rel}")
  endif()
endfunction()

foreach(t TVPlatform TVFrameLib TVRes)
  tv_install_rpath(${t} ${CMAKE_INSTALL_LIBDIR})
endforeach()
tv_install_rpath(tvrc ${CMAKE_INSTALL_BINDIR})

install(TARGETS TVPlatform TVFrameLib tvrc EXPORT TVSuiteTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS TVRes LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(_tv_internal_excludes)
foreach(_header ${TV_INTERNAL_HEADERS})
  string(REPLACE "." "\\." _pattern "/${_header}$")
  list(APPEND _tv_internal_excludes REGEX "${_pattern}" EXCLUDE)
endforeach()
foreach(_top platform tvframelib)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_top}/ DESTINATION ${TV_INSTALL_INCLUDEDIR}/${_top}
          FILES_MATCHING PATTERN "*.h"
          PATTERN "tests" EXCLUDE
          PATTERN "res" EXCLUDE
          ${_tv_internal_excludes})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/docs/GUIDE.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/example/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/example)

install(EXPORT TVSuiteTargets NAMESPACE TVSuite:: DESTINATION ${_tv_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TVSuiteConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TVSuiteConfig.cmake
  INSTALL_DESTINATION ${_tv_package_dir}
  PATH_VARS TV_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TVSuiteConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TVSuiteConfig.cmake ${PROJECT_BINARY_DIR}/TVSuiteConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TVResources.cmake
        DESTINATION ${_tv_package_dir})

if(TARGET OrderDialer)
  tv_install_rpath(OrderDialer ${TV_INSTALL_ORDERDIALERDIR})
  install(TARGETS OrderDialer RUNTIME DESTINATION ${TV_INSTALL_ORDERDIALERDIR})
  # The program does not start without its settings file; an installation keeps the one there.
  install(CODE "
    set(_ini \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TV_INSTALL_ORDERDIALERDIR}/OrderDialer.ini\")
    if(NOT EXISTS \"\${_ini}\")
      message(STATUS \"Installing: \${_ini}\")
      file(WRITE \"\${_ini}\" \"[ORDER_DIALER]\\r\\n\")
    endif()")
endif()
