# What `cmake --install <build> --prefix P` puts under P, for an application
# that links the library (examples/ is one):
#
#   lib/libvnsearch.so.1.0.0, .so.1 (its SONAME), .so   the library
#   lib/libvnplatform.so.1.0.0, .so.1, .so              the framework stand-ins
#   include/velnar/vnsearch.h                           the public header
#   include/velnar/platform/event.h, code_page.h,       the stand-ins' headers a
#     platform_api.h                                    caller needs: the event
#                                                       consumer of event 2050
#                                                       and the code page of
#                                                       result texts
#   bin/vnsearch                                        the command (index build)
#   lib/cmake/vnsearch/                                 find_package(vnsearch)
#   lib/pkgconfig/vnsearch.pc                           pkg-config vnsearch
#   share/doc/vnsearch/README.md, CHANGELOG.md,         the documentation, laid
#     LICENSE, docs/*.md, docs/*.png,                   out as in the source
#     docs/formats/*.md                                 tree so its references
#                                                       hold
#   share/vnsearch/examples/keypad.cc, beijing.jsonl,   the example application,
#     CMakeLists.txt, Makefile                          a small index source and
#                                                       its two builds, which
#                                                       work from a copy of the
#                                                       directory anywhere
#   share/vnsearch/importer/china.json, generic.json    the import configurations
#                                                       `vnsearch import` has
#                                                       compiled in, to start a
#                                                       map team's own from
#
# The version is the project's, read from the public header's
# VNSEARCH_VERSION_* macros (cmake/VnVersion.cmake); the SONAME carries its
# first number and changes only when the 27 entry points or the records
# change incompatibly. The package gives vnsearch::vnsearch (include directory
# P/include, linking vnsearch::vnplatform, whose include directory is
# P/include/velnar so that "platform/event.h" is included as in the source
# tree) and vnsearch::vnsearch_tool, the command. Everything is found
# relative to where the package files lie, so the prefix given at install
# time is the one that counts.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vnsearch)

set_target_properties(vnsearch vnplatform PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  INSTALL_RPATH "$ORIGIN")

set(vn_install_targets vnsearch vnplatform)
if(TARGET vnsearch_tool)
  file(RELATIVE_PATH vn_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(vnsearch_tool PROPERTIES
    INSTALL_RPATH "$ORIGIN/${vn_bin_to_lib}")
  list(APPEND vn_install_targets vnsearch_tool)
endif()
install(TARGETS ${vn_install_targets} EXPORT vnsearchTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/velnar/vnsearch.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velnar)
install(FILES ${PROJECT_SOURCE_DIR}/platform/event.h
              ${PROJECT_SOURCE_DIR}/platform/code_page.h
              ${PROJECT_SOURCE_DIR}/platform/platform_api.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velnar/platform)

install(EXPORT vnsearchTargets NAMESPACE vnsearch::
  DESTINATION ${VN_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vnsearchConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vnsearchConfig.cmake
  INSTALL_DESTINATION ${VN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vnsearchConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vnsearchConfig.cmake
              ${PROJECT_BINARY_DIR}/vnsearchConfigVersion.cmake
  DESTINATION ${VN_INSTALL_CMAKEDIR})

# vnsearch.pc finds the prefix from its own place (${pcfiledir}).
file(RELATIVE_PATH vn_pc_to_prefix
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" vn_pc_to_prefix "${vn_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vnsearch.pc.in
  ${PROJECT_BINARY_DIR}/vnsearch.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vnsearch.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# CMAKE_INSTALL_DOCDIR is share/doc/vnsearch unless the installer chooses.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB vn_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.png)
file(GLOB vn_format_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/formats/*.md)
install(FILES ${vn_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${vn_format_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/formats)

# The example, as examples/ holds it: the program, its index source and
# its builds (find_package and pkg-config).
install(FILES ${PROJECT_SOURCE_DIR}/examples/keypad.cc
              ${PROJECT_SOURCE_DIR}/examples/beijing.jsonl
              ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
              ${PROJECT_SOURCE_DIR}/examples/Makefile
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vnsearch/examples)

# The shipped import configurations (importer/configs/), with the command
# that has them compiled in.
if(TARGET vn_importer AND TARGET vnsearch_tool)
  install(FILES ${PROJECT_SOURCE_DIR}/importer/configs/china.json
                ${PROJECT_SOURCE_DIR}/importer/configs/generic.json
    DESTINATION ${CMAKE_INSTALL_DATADIR}/vnsearch/importer)
endif()
