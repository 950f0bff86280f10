# The registry: SQLite files below the handset root (fs for the path mapping, the kernel for handles).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::KIVO_SQLITE3)
    pkg_check_modules(KIVO_SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
endif()
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_kernel kivo_platform_fs kivo_platform_text
    PRIVATE PkgConfig::KIVO_SQLITE3)
