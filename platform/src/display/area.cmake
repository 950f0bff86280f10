# The display: SDL2 for the window; screenshots go through the imaging area's PNG encoder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_kernel kivo_platform_text
    kivo_platform_console kivo_platform_imaging PRIVATE PkgConfig::KIVO_SDL2)
