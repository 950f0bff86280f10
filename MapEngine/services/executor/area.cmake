# The executor fetches over the engine's HTTP connections and parses with the reader and the binder.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_net kivo_foundation_engine kivo_map_tile
    kivo_services_request kivo_services_xml kivo_services_model kivo_platform)
