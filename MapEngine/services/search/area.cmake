# The search flow reaches the camera, the overlays and info windows, the info panel, the map mode and the
# word history.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_services_request kivo_services_executor
                          kivo_services_model kivo_map_mode kivo_foundation_store kivo_platform)
