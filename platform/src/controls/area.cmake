# Built-in controls: EDIT and the HTML view, on the window system, GDI, the text and internet functions,
# and litehtml for laying out and drawing pages.
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_platform_win kivo_platform_gdi kivo_platform_text
    kivo_platform_inet kivo_platform_imaging kivo_platform_kernel)
# Debian's litehtml package gives its shared library without the include folder and definition that its
# headers need; they are the ones of its static twin.
find_package(litehtml REQUIRED)
find_path(KIVO_LITEHTML_INCLUDE litehtml.h PATH_SUFFIXES litehtml REQUIRED)
target_include_directories(${KIVO_AREA_TARGET} PRIVATE ${KIVO_LITEHTML_INCLUDE})
target_compile_definitions(${KIVO_AREA_TARGET} PRIVATE LITEHTML_UTF8)
target_link_libraries(${KIVO_AREA_TARGET} PRIVATE litehtml)
