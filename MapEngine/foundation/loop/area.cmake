target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core)
