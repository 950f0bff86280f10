# The internet functions over libcurl; text for the wide/UTF-8 conversions, the kernel for errors and time,
# the file system for the downloads' destinations.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIVO_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_kernel kivo_platform_text kivo_platform_fs
    PRIVATE PkgConfig::KIVO_CURL)
