# Overlays are entries with boxes as their drawings; the route line draws through the graphics facade.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_box kivo_map_entry kivo_map_camera kivo_map_anim
    kivo_map_graphics kivo_map_gl kivo_foundation_core kivo_foundation_geo)
