# Markers with behaviour of their own: route points and steps open info windows and reach the route
# manager through its role; the panorama point and location markers reach the command facade and the
# panorama layer's role.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_infowindow kivo_map_overlay kivo_map_box kivo_map_anim
    kivo_map_view kivo_map_entry kivo_map_graphics kivo_foundation_engine kivo_foundation_core kivo_foundation_geo)
