# Boxes draw through the graphics facade and the drawables, load images from the image registry, render text
# through the platform's rasterizer and score touches with the entries' hit-score pair.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_engine
    kivo_map_drawable kivo_map_graphics kivo_map_image kivo_map_entry kivo_map_anim kivo_map_camera)
