# The class library: on the window system, dialogs, the resources and the text formatting.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_dialog kivo_platform_gdi
    kivo_platform_resources kivo_platform_text)
