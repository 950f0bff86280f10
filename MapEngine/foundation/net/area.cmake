# HTTP: the platform's internet functions, windows and GDI (the notifier window of the synchronous road),
# the draw loop (the delivery job) and the engine start-up (the connection factories).
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_loop kivo_foundation_engine
    kivo_platform)
