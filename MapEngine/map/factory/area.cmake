# The platform's view factories and the helpers that dress their products; they plug the holders, the
# traffic service and the entry scroller into the start-up's and the map view's seams.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_marker kivo_map_infowindow kivo_map_traffic kivo_map_control kivo_map_overlay kivo_map_box
    kivo_map_view kivo_map_camera kivo_map_anim kivo_map_entry kivo_foundation_engine)
