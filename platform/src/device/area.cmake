# The devices: the Connection Manager's prober (sockets) and the GPS sources, on the kernel's waits.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_kernel kivo_platform_text)
