# The program's own module handle is the kernel's (GetModuleHandleW(NULL), built in fs).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_fs)
