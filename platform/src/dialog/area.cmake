# Dialogs and the STATIC control: on the window system, GDI (text, fills) and the resources (templates).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_gdi kivo_platform_resources
    kivo_platform_text kivo_platform_controls)
