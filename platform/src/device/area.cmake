# The devices: the Connection Manager's prober (sockets) and the GPS sources, on the kernel's waits.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_kernel kivo_platform_text kivo_platform_fs)
# gpsd through libgps when the host has it (Debian libgps-dev); without it the "gpsd" source fails to open.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(KIVO_LIBGPS QUIET IMPORTED_TARGET libgps)
endif()
if(KIVO_LIBGPS_FOUND)
    target_link_libraries(${KIVO_AREA_TARGET} PRIVATE PkgConfig::KIVO_LIBGPS)
    target_compile_definitions(${KIVO_AREA_TARGET} PUBLIC KIVO_HAVE_LIBGPS) # its tests look at it
endif()
