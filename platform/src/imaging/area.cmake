# Image codecs: libpng and libjpeg(-turbo) from the host; the imaging factory draws through GDI.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_PNG REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
target_link_libraries(${KIVO_AREA_TARGET} PRIVATE PkgConfig::KIVO_PNG JPEG::JPEG)
# The factory registers its class in the class table (com).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_gdi kivo_platform_com kivo_platform_fs)
