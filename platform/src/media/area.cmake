# The media player: GStreamer's playbin drawn into a window of the layer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
target_link_libraries(${KIVO_AREA_TARGET} PRIVATE PkgConfig::KIVO_GSTREAMER)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_gdi kivo_platform_text kivo_platform_kernel)
