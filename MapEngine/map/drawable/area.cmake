# Drawables own GL textures (the GL area); builds may run as background tasks (the loop area), and text
# drawables come from the platform's text rasterizer (the engine's platform abstraction).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_loop
    kivo_foundation_engine kivo_map_gl kivo_map_graphics)
