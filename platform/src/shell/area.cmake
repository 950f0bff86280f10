# The shell: its bars are windows of the window system drawn with GDI; menu-bar templates and their texts
# come from the resources; the display for orientation changes; fs and the kernel for starting programs.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_gdi kivo_platform_resources
    kivo_platform_display kivo_platform_fs kivo_platform_kernel kivo_platform_text)
