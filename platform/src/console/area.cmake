target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_text)
