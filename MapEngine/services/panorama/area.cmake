# The panorama on the map and the viewer's launch: requests through the executor, views of the map engine,
# the services' texts (the viewer's alerts).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_services_executor kivo_services_model
    kivo_services_request kivo_services_search kivo_map)
