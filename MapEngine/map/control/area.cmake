# Controls are entries made of boxes; the info panels find their group through the core view holder and
# listen to the timers and notifications of the foundation; a map mode change dismisses messages.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_overlay kivo_map_box kivo_map_entry kivo_map_camera
    kivo_map_anim kivo_map_graphics kivo_map_mode kivo_foundation_core kivo_foundation_geo)
