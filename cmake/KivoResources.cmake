# kivo_add_resources(TARGET [DIR folder] [INDEX file] [INDEXES path ...] [MODULE name]
#                    [FILES TYPE ID PATH ...] [DEPENDS ...])
#
# Compiles a resource folder (resources/README.md) into a generated source added to TARGET, whose table
# registers itself at start; link it into the program itself (an executable or an object library), not
# into a static library, where the linker would drop the unreferenced registrar.
#   DIR      the folder; its index is INDEX (default resources.txt) when that file exists
#   INDEXES  more index files (absolute paths, each relative to its own folder), compiled into the same
#            table: a type and id pair or a string id given twice among them fails the build
#   MODULE   a named module instead of the program's own (tests: platform::resourceModule(L"name"))
#   FILES    more entries as TYPE ID PATH triples, for files that other build steps make (absolute paths)
#   DEPENDS  targets or files those steps need first
# Calling it more than once for a target adds more tables; tables of one module are searched in order.
function(kivo_add_resources target)
    cmake_parse_arguments(K "" "DIR;INDEX;MODULE" "INDEXES;FILES;DEPENDS" ${ARGN})
    if(NOT K_INDEX)
        set(K_INDEX resources.txt)
    endif()
    set(args)
    set(deps kivo-rc)
    if(K_DIR)
        get_filename_component(K_DIR ${K_DIR} ABSOLUTE)
        list(APPEND args --folder ${K_DIR})
        if(EXISTS ${K_DIR}/${K_INDEX})
            list(APPEND args --index ${K_INDEX})
            list(APPEND deps ${K_DIR}/${K_INDEX})
        endif()
    endif()
    foreach(index ${K_INDEXES})
        get_filename_component(folder ${index} DIRECTORY)
        get_filename_component(file ${index} NAME)
        list(APPEND args --folder ${folder} --index ${file})
        list(APPEND deps ${index})
    endforeach()
    if(K_MODULE)
        list(APPEND args --module ${K_MODULE})
    endif()
    list(LENGTH K_FILES n)
    math(EXPR rest "${n} % 3")
    if(NOT rest EQUAL 0)
        message(FATAL_ERROR "kivo_add_resources(${target}): FILES takes TYPE ID PATH triples")
    endif()
    while(K_FILES)
        list(POP_FRONT K_FILES type id path)
        list(APPEND args --file ${type} ${id} ${path})
        list(APPEND deps ${path})
    endwhile()
    list(APPEND deps ${K_DEPENDS})

    get_property(count TARGET ${target} PROPERTY KIVO_RESOURCE_TABLES)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR next "${count} + 1")
    set_property(TARGET ${target} PROPERTY KIVO_RESOURCE_TABLES ${next})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources_${count}.cpp)

    add_custom_command(OUTPUT ${out}
        COMMAND $<TARGET_FILE:kivo-rc> ${args} --output ${out} --depfile ${out}.d
        DEPENDS ${deps}
        DEPFILE ${out}.d
        COMMENT "Compiling the resources of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE kivo_platform_resources)
endfunction()

# The programs' resource tables, one table each, for the program and for the tests that judge what the
# program shows (MODULE name: into a named module instead of the test program's own). Every index of a
# program goes into its one table, so an id that two of them give fails the build.
function(kivo_maps_resources target)
    set(r ${CMAKE_SOURCE_DIR}/resources)
    set(panorama ${r}/panorama)
    kivo_add_resources(${target} ${ARGN}
        INDEXES ${r}/kivo-maps/resources.txt ${r}/kivo-maps/captions.txt ${r}/kivo-maps/screens.txt
                ${r}/kivo-maps/favorite_images.txt ${r}/kivo-maps/search.txt ${r}/kivo-maps/route.txt
                ${r}/kivo-maps/transit.txt ${r}/map/resources.txt ${r}/map/msgbox.txt ${r}/map/menu.txt
                ${r}/map/toolkit.txt
        # The panorama viewer's own images; its zoom buttons are the map's (22025, 22026).
        FILES ${KIVO_DATABASE_RESOURCE_FILES}
              PNG 594 ${panorama}/close_button.png PNG 595 ${panorama}/close_button_pressed.png
              PNG 607 ${panorama}/compass_e.png PNG 608 ${panorama}/compass_w.png
              PNG 609 ${panorama}/compass_n.png PNG 610 ${panorama}/compass_ne.png
              PNG 611 ${panorama}/compass_nw.png PNG 612 ${panorama}/compass_s.png
              PNG 613 ${panorama}/compass_se.png PNG 614 ${panorama}/compass_sw.png
              PNG 671 ${panorama}/logo.png
        DEPENDS kivo_database_templates)
endfunction()
function(kivo_updater_resources target)
    kivo_add_resources(${target} ${ARGN}
        INDEXES ${CMAKE_SOURCE_DIR}/resources/kivo-maps-updater/resources.txt
                ${CMAKE_SOURCE_DIR}/resources/kivo-maps-updater/images.txt)
endfunction()
