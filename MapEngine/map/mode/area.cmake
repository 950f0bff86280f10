# The map mode posts its changes on the foundation's notification centre.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core)
