# The GL back end: Mesa's EGL and GLES2 directly, the platform's EGL window surfaces, and the matrices the
# program uploads. The graphics area sits above this one and draws through its program.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_GLES2 REQUIRED IMPORTED_TARGET egl glesv2)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_engine
    kivo_platform_egl PkgConfig::KIVO_GLES2)
