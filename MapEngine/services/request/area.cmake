# Requests read the camera and the map view for a place search's centre and bounds, and the localized
# keyword texts.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_engine
    kivo_map_camera kivo_map_view)
