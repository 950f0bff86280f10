# Shared build rules of the tree.
set(KIVO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(KIVO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(KIVO_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Fuzzing (clang only): every library carries libFuzzer's coverage; the targets in tests/fuzz/ link the
# fuzzer's own main.
if(KIVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KIVO_FUZZ needs clang (the fuzz preset)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)

# kivo_library(NAME DIR ... ) : a static library from every .cpp below the given folders.
function(kivo_library name)
    cmake_parse_arguments(K "" "" "DIRS;LIBS;INCLUDES" ${ARGN})
    set(srcs)
    foreach(d ${K_DIRS})
        file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
        list(APPEND srcs ${s})
    endforeach()
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
    target_include_directories(${name} PUBLIC ${K_INCLUDES})
    target_link_libraries(${name} PUBLIC ${K_LIBS})
endfunction()

# The time scale of the tests (tests/support/real_time.h): every test gets it as KIVO_TEST_TIME_SCALE, and
# CTest's limit of each test grows with it. The sanitizer presets set their own; a slow machine sets more.
set(KIVO_TEST_TIME_SCALE 1 CACHE STRING "Factor of the tests' wall-clock limits (a whole number)")
if(NOT KIVO_TEST_TIME_SCALE MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "KIVO_TEST_TIME_SCALE is a whole factor (1, 2, ...), not '${KIVO_TEST_TIME_SCALE}'")
endif()

# kivo_add_test(NAME SOURCES ... LIBS ... LABELS ...): one GoogleTest program, its tests run by CTest.
find_package(GTest)
include(GoogleTest)
function(kivo_add_test name)
    cmake_parse_arguments(K "SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT K_SOURCES)
        file(GLOB K_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    if(NOT K_LABELS)
        set(K_LABELS unit)
    endif()
    if(NOT K_TIMEOUT)
        set(K_TIMEOUT 120)
    endif()
    # Every test program gets a handset root of its own (tests/support/private_root.cpp).
    add_executable(${name} ${K_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/private_root.cpp)
    target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
    # kivo_test_handset (tests/support): the temporary handset root with the virtual clock, for every area.
    target_link_libraries(${name} PRIVATE ${K_LIBS} kivo_test_handset GTest::gmock GTest::gtest GTest::gtest_main
        Threads::Threads)
    math(EXPR K_TIMEOUT "${K_TIMEOUT} * ${KIVO_TEST_TIME_SCALE}")
    # Each property holds one variable: the discovery would split a list of them.
    set(environment ENVIRONMENT_MODIFICATION "KIVO_TEST_TIME_SCALE=set:${KIVO_TEST_TIME_SCALE}")
    if(KIVO_SANITIZE_THREAD)
        # The libraries' own reports are suppressed (scripts/tsan.supp); programs a test starts inherit it.
        list(APPEND environment ENVIRONMENT
            "TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp")
    endif()
    # SERIAL: the program's tests run alone (streams decoded in real time give up on a loaded machine).
    set(serial)
    if(K_SERIAL)
        set(serial RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${K_LABELS}" TIMEOUT ${K_TIMEOUT} ${environment} ${serial})
endfunction()

# kivo_area_libraries(PREFIX DIR INCLUDES ... LIBS ...): one static library PREFIX_<area> per folder below
# DIR that holds sources, and an interface library PREFIX that links them all. A folder's area.cmake, when
# present, links what that area calls; the areas are linked in the order those links give (no rescanned
# group), so an area that calls another without linking it fails to link, and kivo_check_link_loops
# refuses areas that link each other in a loop.
function(kivo_area_libraries prefix dir)
    cmake_parse_arguments(K "" "" "INCLUDES;LIBS" ${ARGN})
    add_library(${prefix} INTERFACE)
    target_include_directories(${prefix} INTERFACE ${K_INCLUDES})
    file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${dir}/*)
    set(areas)
    foreach(child ${children})
        if(NOT IS_DIRECTORY ${child})
            continue()
        endif()
        get_filename_component(area ${child} NAME)
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${child}/*.cpp ${child}/*.c)
        if(NOT srcs)
            continue()
        endif()
        set(target ${prefix}_${area})
        add_library(${target} STATIC ${srcs})
        target_compile_options(${target} PRIVATE ${KIVO_WARNINGS})
        target_include_directories(${target} PUBLIC ${K_INCLUDES})
        target_link_libraries(${target} PUBLIC ${K_LIBS})
        set(KIVO_AREA_TARGET ${target})
        set(KIVO_AREA_DIR ${child})
        if(EXISTS ${child}/area.cmake)
            include(${child}/area.cmake)
        endif()
        list(APPEND areas ${target})
    endforeach()
    target_link_libraries(${prefix} INTERFACE ${areas} ${K_LIBS})
endfunction()

# Loops that are known and not yet untangled, each as its libraries joined by "+". The check takes each as
# one library, so a loop that reaches beyond it still fails. Remove an entry once its loop is gone.
# route and search: the search manager asks the route manager's map mode and hands it its results, and
# the route manager calls back into the search's controller and panel messages.
set(KIVO_KNOWN_LINK_LOOPS "kivo_services_route+kivo_services_search")

function(_kivo_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _kivo_targets_below(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The node of the link graph that stands for a target: its known loop, or itself.
function(_kivo_link_node target out)
    set(node ${target})
    foreach(loop ${KIVO_KNOWN_LINK_LOOPS})
        string(REPLACE "+" ";" members "${loop}")
        if(target IN_LIST members)
            set(node ${loop})
        endif()
    endforeach()
    set(${out} ${node} PARENT_SCOPE)
endfunction()

function(_kivo_visit_links node)
    set_property(GLOBAL PROPERTY _KIVO_LINK_STATE_${node} open)
    set_property(GLOBAL APPEND PROPERTY _KIVO_LINK_PATH ${node})
    get_property(next GLOBAL PROPERTY _KIVO_LINKS_${node})
    foreach(n ${next})
        get_property(state GLOBAL PROPERTY _KIVO_LINK_STATE_${n})
        if(state STREQUAL "open")
            get_property(path GLOBAL PROPERTY _KIVO_LINK_PATH)
            list(FIND path ${n} at)
            list(SUBLIST path ${at} -1 loop)
            list(APPEND loop ${n})
            string(REPLACE ";" " -> " loop "${loop}")
            message(FATAL_ERROR "Libraries link each other in a loop:\n  ${loop}\n"
                "An area links what it calls and nothing it calls may call it back: move what both need into "
                "the lower area, or let the lower one reach up through a registration or a hook.")
        elseif(NOT state)
            _kivo_visit_links(${n})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY _KIVO_LINK_STATE_${node} done)
    get_property(path GLOBAL PROPERTY _KIVO_LINK_PATH)
    list(POP_BACK path)
    set_property(GLOBAL PROPERTY _KIVO_LINK_PATH ${path})
endfunction()

# kivo_check_link_loops(): fails the configuration when the tree's libraries link in a loop, naming it.
# Static libraries in a loop still link (the linker is handed them again), which hides the loop; this
# check makes it an error. Called once, after every folder has declared its targets.
function(kivo_check_link_loops)
    _kivo_targets_below(${CMAKE_SOURCE_DIR} targets)
    set(nodes)
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${t} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
        _kivo_link_node(${t} node)
        list(APPEND nodes ${node})
        foreach(item ${links} ${interface})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            if(NOT item IN_LIST targets)
                continue()
            endif()
            _kivo_link_node(${item} to)
            if(NOT to STREQUAL node)
                set_property(GLOBAL APPEND PROPERTY _KIVO_LINKS_${node} ${to})
            elseif(NOT item STREQUAL t)
                set_property(GLOBAL PROPERTY _KIVO_LINK_INSIDE_${t} TRUE)
            endif()
        endforeach()
    endforeach()
    # A known loop whose members no longer all link one another is gone, or going: say so.
    foreach(loop ${KIVO_KNOWN_LINK_LOOPS})
        string(REPLACE "+" ";" members "${loop}")
        foreach(m ${members})
            get_property(inside GLOBAL PROPERTY _KIVO_LINK_INSIDE_${m})
            if(NOT inside)
                message(FATAL_ERROR "${m} no longer links the rest of the known link loop ${loop}: remove the "
                    "loop from KIVO_KNOWN_LINK_LOOPS (cmake/Kivo.cmake).")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES nodes)
    foreach(node ${nodes})
        get_property(state GLOBAL PROPERTY _KIVO_LINK_STATE_${node})
        if(NOT state)
            _kivo_visit_links(${node})
        endif()
    endforeach()
endfunction()
