# Installs the library as a package: headers under include/yearcal/, the CMake package
# YearCal (imported target YearCal::YearCal) and the pkg-config file yearcal.pc.
include(CMakePackageConfigHelpers)

set(YEARCAL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/YearCal)

install(TARGETS yearcal EXPORT YearCalTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/yearcal
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT YearCalTargets NAMESPACE YearCal:: DESTINATION ${YEARCAL_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/YearCalConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/YearCalConfig.cmake INSTALL_DESTINATION ${YEARCAL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/YearCalConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/YearCalConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/YearCalConfigVersion.cmake DESTINATION ${YEARCAL_CMAKE_DIR})

# pkg-config reads paths relative to the file, so the prefix may move.
file(RELATIVE_PATH YEARCAL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${CMAKE_CURRENT_LIST_DIR}/yearcal.pc.in ${CMAKE_CURRENT_BINARY_DIR}/yearcal.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/yearcal.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
