#The search flow reaches the camera, the overlays and info windows, the info panel, the word history and
#the route manager's hooks (a known loop with route: KIVO_KNOWN_LINK_LOOPS in cmake/Kivo.cmake).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_services_request kivo_services_executor
                          kivo_services_model kivo_services_route kivo_foundation_store kivo_platform)
