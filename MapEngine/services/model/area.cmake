# The answer models and the binder tables that fill them.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_services_xml)
