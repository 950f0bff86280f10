# COM basics; the imaging factory is one of the layer's classes; the media player is GStreamer's playbin
# drawn into a window of the layer.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_imaging)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
target_link_libraries(${KIVO_AREA_TARGET} PRIVATE PkgConfig::KIVO_GSTREAMER)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_gdi kivo_platform_text)
# The messaging stores and the call request read the handset-state file and start programs.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_device kivo_platform_shell)
