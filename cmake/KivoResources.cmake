# kivo_add_resources(TARGET [DIR folder] [INDEX file] [MODULE name] [FILES TYPE ID PATH ...] [DEPENDS ...])
#
# Compiles a resource folder (resources/README.md) into a generated source added to TARGET, whose table
# registers itself at start; link it into the program itself (an executable or an object library), not
# into a static library, where the linker would drop the unreferenced registrar.
#   DIR      the folder; its index is INDEX (default resources.txt) when that file exists
#   MODULE   a named module instead of the program's own (tests: platform::resourceModule(L"name"))
#   FILES    more entries as TYPE ID PATH triples, for files that other build steps make (absolute paths)
#   DEPENDS  targets or files those steps need first
# Calling it more than once for a target adds more tables; tables of one module are searched in order.
function(kivo_add_resources target)
    cmake_parse_arguments(K "" "DIR;INDEX;MODULE" "FILES;DEPENDS" ${ARGN})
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

# kivo_use_program_resources(TARGET PROGRAM)
#
# Compiles PROGRAM's resource tables (every kivo_add_resources call made for it, defined before this call)
# into TARGET as TARGET's own, so that a benchmark or tool draws with the program's own images and texts.
function(kivo_use_program_resources target program)
    get_property(count TARGET ${program} PROPERTY KIVO_RESOURCE_TABLES)
    get_property(dir TARGET ${program} PROPERTY BINARY_DIR)
    if(NOT count)
        message(FATAL_ERROR "kivo_use_program_resources(${target}): ${program} has no resource tables")
    endif()
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        target_sources(${target} PRIVATE ${dir}/${program}_resources_${i}.cpp)
    endforeach()
    add_dependencies(${target} ${program})
    target_link_libraries(${target} PRIVATE kivo_platform_resources)
endfunction()
