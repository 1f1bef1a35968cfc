# Installing the filter for hosts: versioned libraries, the CLI and its manual
# page, the C headers, pkg-config files and a CMake package. Included from
# the top-level CMakeLists.txt once the targets exist.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# libzq_pdf.so.26.1.0.1 with the soname libzq_pdf.so.26: a new major version
# is a new ABI.
set_target_properties(zq_pdf zq_platform PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})

# Installed binaries find the libraries relative to themselves (or in the
# standard path); CMake drops the build tree's run path when it installs.
file(RELATIVE_PATH ZQ_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(zq-export PROPERTIES INSTALL_RPATH "$ORIGIN/${ZQ_BIN_TO_LIB}")
set_target_properties(zq_pdf PROPERTIES INSTALL_RPATH "$ORIGIN")

# What a host compiles and links against: the filter brings the platform
# layer, whose calls every host makes (src/CMakeLists.txt links it PUBLIC).
target_include_directories(zq_pdf INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(zq_platform INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

set(ZQ_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zq_pdf)
set(ZQ_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS zq_pdf zq_platform EXPORT zq_pdfTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS zq-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zq_pdf.h ${PROJECT_SOURCE_DIR}/platform/include/zq_platform.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/host/zq-export.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# find_package(zq_pdf): the imported targets zq_pdf::zq_pdf and
# zq_pdf::zq_platform; any 26.x satisfies a request for 26.
install(EXPORT zq_pdfTargets NAMESPACE zq_pdf:: DESTINATION ${ZQ_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zq_pdfConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/package/zq_pdfConfig.cmake
  INSTALL_DESTINATION ${ZQ_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/package/zq_pdfConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/zq_pdfConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/package/zq_pdfConfigVersion.cmake
  DESTINATION ${ZQ_CMAKE_PACKAGE_DIR})

# pkg-config files. The prefix is known only when installing (cmake --install
# --prefix), so the files are written then, with the directories as
# configured.
foreach(ZQ_DIR LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${ZQ_DIR}}")
    set(ZQ_PC_${ZQ_DIR} "${CMAKE_INSTALL_${ZQ_DIR}}")
  else()
    set(ZQ_PC_${ZQ_DIR} "\${prefix}/${CMAKE_INSTALL_${ZQ_DIR}}")
  endif()
endforeach()
set(ZQ_PC_PREFIX "@ZQ_PC_PREFIX@")  # left for the install step
foreach(ZQ_PC zq_pdf zq_platform)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${ZQ_PC}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/package/${ZQ_PC}.pc.in @ONLY)
  install(CODE "
    set(ZQ_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/package/${ZQ_PC}.pc.in\"
                   \"${CMAKE_CURRENT_BINARY_DIR}/package/${ZQ_PC}.pc\" @ONLY)")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/${ZQ_PC}.pc DESTINATION ${ZQ_PKGCONFIG_DIR})
endforeach()

if(ZQ_BUILD_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/install)
endif()
