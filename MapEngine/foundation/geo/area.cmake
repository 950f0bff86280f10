target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core)
# The converter's results are compared to the last digit (and truncated near .5): no fused multiply-add.
target_compile_options(${KIVO_AREA_TARGET} PRIVATE -ffp-contract=off)
