# morvel-zak is tested as a process: the built program on real files in temporary folders.
morvel_test(test_cli SOURCES test_cli.cpp LIBS morvel_core)
target_compile_definitions(test_cli PRIVATE MORVEL_ZAK="$<TARGET_FILE:morvel-zak>"
                                            MORVEL_VERSION="${PROJECT_VERSION}")
add_dependencies(test_cli morvel-zak)
