# COM basics; the imaging factory is one of the layer's classes.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_imaging)
