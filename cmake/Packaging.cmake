# Installation and the installation kit.
include(CMakePackageConfigHelpers)

install(TARGETS clientrte clientrte_platform EXPORT clientrteTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CLIENTRTE_PUBLIC_HEADERS}
              ${CLIENTRTE_GENERATED_INCLUDE_DIR}/clientrte/clientrte.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/clientrte)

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

set(CPACK_PACKAGE_NAME clientrte)
set(CPACK_PACKAGE_VENDOR "clientrte developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_FILE_NAME "clientrte-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
