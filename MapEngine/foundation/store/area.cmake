# The local stores: SQLite for the databases, ICU for the NFKD of the word history.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::KIVO_SQLITE3)
    pkg_check_modules(KIVO_SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
endif()
if(NOT TARGET PkgConfig::KIVO_ICU_UC)
    pkg_check_modules(KIVO_ICU_UC REQUIRED IMPORTED_TARGET GLOBAL icu-uc)
endif()
target_link_libraries(${KIVO_AREA_TARGET} PUBLIC kivo_foundation_core kivo_foundation_geo kivo_foundation_loop
    kivo_foundation_engine kivo_foundation_net kivo_platform_resources PkgConfig::KIVO_SQLITE3 PkgConfig::KIVO_ICU_UC)

# The database templates, built from resources/db/ with SQLite itself by kivo-db-template (tools/dbtemplate).
# The program embeds them as its "DATABASEFILES" resources and also keeps them beside itself, where a
# store's reset copies from.
set(KIVO_DB_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/db)
set(KIVO_DB_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/resources/db CACHE INTERNAL "Built database templates")
if(NOT TARGET kivo_database_templates)
    set(templates)
    foreach(db history favorite cache)
        set(out ${KIVO_DB_TEMPLATE_DIR}/${db}.db)
        set(args ${out} ${KIVO_DB_SOURCE_DIR}/${db}.sql)
        set(deps ${KIVO_DB_SOURCE_DIR}/${db}.sql)
        if(db STREQUAL history)
            list(APPEND args ${KIVO_DB_SOURCE_DIR}/seed_words.txt)
            list(APPEND deps ${KIVO_DB_SOURCE_DIR}/seed_words.txt)
        endif()
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${KIVO_DB_TEMPLATE_DIR}
            COMMAND kivo-db-template ${args}
            DEPENDS kivo-db-template ${deps}
            COMMENT "Building the database template ${db}.db"
            VERBATIM)
        list(APPEND templates ${out})
    endforeach()
    add_custom_target(kivo_database_templates ALL DEPENDS ${templates})
endif()
add_dependencies(${KIVO_AREA_TARGET} kivo_database_templates)
# The map program's "DATABASEFILES" resources, as FILES triples for kivo_add_resources (with DEPENDS
# kivo_database_templates): the three templates and the seed word list.
set(KIVO_DATABASE_RESOURCE_FILES
    DATABASEFILES 363 ${KIVO_DB_TEMPLATE_DIR}/history.db
    DATABASEFILES 364 ${KIVO_DB_TEMPLATE_DIR}/cache.db
    DATABASEFILES 488 ${KIVO_DB_TEMPLATE_DIR}/favorite.db
    DATABASEFILES 349 ${KIVO_DB_SOURCE_DIR}/seed_words.txt
    CACHE INTERNAL "The map program's database resources")
