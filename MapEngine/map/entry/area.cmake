# Entries plug into the start-up's seams (foundation/engine) and use the camera and the animations.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_map_anim kivo_map_camera kivo_foundation_engine)
