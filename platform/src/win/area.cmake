# The window system: on the kernel (threads, clock), the handset paths (the runtime folder) and text.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_kernel kivo_platform_fs kivo_platform_text)
