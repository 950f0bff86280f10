# The map view manager drives the camera and the entries and plugs into the draw loop's and the
# start-up's seams.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_camera kivo_map_entry kivo_foundation_loop
    kivo_foundation_engine)
