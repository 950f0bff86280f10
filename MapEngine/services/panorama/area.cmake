# The panorama viewer draws through the engine's graphics, asks the map service through the executor and
# reads the panorama answers.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_services_request kivo_services_executor
    kivo_services_model)
