# Built-in controls: EDIT and the HTML view, on the window system, GDI, the text and internet functions,
# and litehtml for laying out and drawing pages.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_gdi kivo_platform_text
    kivo_platform_inet kivo_platform_imaging kivo_platform_kernel)
