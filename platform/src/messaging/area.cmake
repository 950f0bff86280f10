# The mail stores, contacts and call request: files below the handset root, the handset-state file
# (device) and the programs they start (shell).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_device kivo_platform_shell kivo_platform_fs
    kivo_platform_text kivo_platform_win)
