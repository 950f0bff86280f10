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
    set(environment)
    if(KIVO_SANITIZE_THREAD)
        # Mesa's own reports are suppressed (scripts/tsan.supp); programs a test starts inherit it.
        set(environment ENVIRONMENT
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
# DIR that holds sources, and an interface library PREFIX that links them all (as one group, so areas
# may call each other). A folder's area.cmake, when present, adds that area's own dependencies.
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
    if(areas)
        string(REPLACE ";" "," group "${areas}")
        target_link_libraries(${prefix} INTERFACE "$<LINK_GROUP:RESCAN,${group}>" ${K_LIBS})
    endif()
endfunction()
