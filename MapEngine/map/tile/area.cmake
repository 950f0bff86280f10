# Tiles come over the engine's HTTP connections, become drawables through the platform's builder and are
# chosen by the camera and the layer registry above (through TileClientHost).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_net kivo_foundation_store kivo_foundation_engine
    kivo_foundation_loop kivo_map_camera kivo_map_drawable)
