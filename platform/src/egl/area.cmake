# EGL window surfaces: Mesa's EGL and GLES2 (the read-back), and the window system's screen and DCs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_EGL REQUIRED IMPORTED_TARGET egl glesv2)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win PkgConfig::KIVO_EGL)
