# Info windows are markers drawn from a label style; they reach the command facade, the map view manager
# (bring into view) and the busy indicator, and render their text through the platform's rasterizer.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_overlay kivo_map_box kivo_map_drawable kivo_map_view
    kivo_map_entry kivo_map_graphics kivo_foundation_engine kivo_foundation_core kivo_foundation_geo)
