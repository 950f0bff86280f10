# The SAX reader runs libxml2's parser.
find_package(LibXml2 REQUIRED)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core LibXml2::LibXml2)
