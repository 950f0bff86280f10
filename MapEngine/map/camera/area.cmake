# The gesture model reports gestures to the draw loop (its loop state).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_loop)
