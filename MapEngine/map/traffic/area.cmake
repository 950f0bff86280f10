# The traffic layer switches a layer of the layer registry, refreshes its tiles through the tile pipeline
# and shows its legend in the info panel.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_control kivo_map_box kivo_map_layer kivo_map_tile
    kivo_map_camera kivo_foundation_core kivo_foundation_engine)
