# Processes of our own programs and their snapshots: kernel handles and waits, and the handset root (fs)
# that tells our processes from those of another handset.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_kernel kivo_platform_fs kivo_platform_text)
