# Decoding through the platform's imaging, resources by id, and text through the platform's GDI.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_engine
    kivo_map_drawable kivo_map_gl kivo_platform)
