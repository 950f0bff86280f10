# Glyphs from FreeType, the face file from fontconfig. gdi includes "fontengine/FontEngine.h".
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(KIVO_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(${KIVO_AREA_TARGET} PRIVATE PkgConfig::KIVO_FREETYPE PkgConfig::KIVO_FONTCONFIG)
target_include_directories(${KIVO_AREA_TARGET} PUBLIC ${KIVO_AREA_DIR}/..)
