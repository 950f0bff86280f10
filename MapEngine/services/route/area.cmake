#Routes reach the route markers and their factory, the info panel, the route history and the search manager.
#route and search link each other: a known loop (KIVO_KNOWN_LINK_LOOPS in cmake/Kivo.cmake).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_services_request kivo_services_executor
                          kivo_services_model kivo_services_search kivo_foundation_store kivo_platform)
