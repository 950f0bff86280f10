# The layers draw through the GL back end, the graphics contexts, the drawables and the image registry, and
# feed on the tile pipeline and the entries.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_tile kivo_map_gl kivo_map_graphics kivo_map_drawable
    kivo_map_image kivo_map_entry kivo_map_camera kivo_map_anim kivo_foundation_loop kivo_foundation_engine)
