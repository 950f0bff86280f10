# GDI objects, raster operations and text, on the window system's DCs (../win/dc.h), the font engine and
# the resources (bitmap resources).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_fontengine kivo_platform_resources)
