target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_camera kivo_map_view)
