# The display: SDL2 for the window, libpng for screenshots.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(KIVO_LIBPNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_kernel kivo_platform_text
    kivo_platform_console PRIVATE PkgConfig::KIVO_SDL2 PkgConfig::KIVO_LIBPNG)
