# Animations stand on the foundation alone (clock, log, geometry).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo)
