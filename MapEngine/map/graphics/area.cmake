# Contexts, facades and the frame renderer draw through the GL area's program; the grid reads the camera and
# view size.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_map_gl
    kivo_map_camera)
