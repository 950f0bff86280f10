# Routes reach the route markers and their factory, the info panel, the route history, the map mode and the
# search manager (a route shown drops the search; a search's results drop the route, heard through the
# search's parts, so that search never reaches back here).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_services_search kivo_services_request
                          kivo_services_executor kivo_services_model kivo_map_mode kivo_foundation_store
                          kivo_platform)
