# Installation and the installation kit.
include(CMakePackageConfigHelpers)

install(TARGETS clientrte clientrte_platform EXPORT clientrteTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/clientrte
        FILE_SET umbrella DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(CLIENTRTE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/clientrte)
install(EXPORT clientrteTargets NAMESPACE clientrte:: DESTINATION ${CLIENTRTE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/clientrteConfig.cmake.in
  ${PROJECT_BINARY_DIR}/clientrteConfig.cmake INSTALL_DESTINATION ${CLIENTRTE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/clientrteConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/clientrteConfig.cmake
              ${PROJECT_BINARY_DIR}/clientrteConfigVersion.cmake
        DESTINATION ${CLIENTRTE_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/clientrte.pc.in ${PROJECT_BINARY_DIR}/clientrte.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/clientrte.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The kit is this project's own; a project that adds this one packages itself.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME clientrte)
set(CPACK_PACKAGE_VENDOR "clientrte developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_FILE_NAME "clientrte-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
