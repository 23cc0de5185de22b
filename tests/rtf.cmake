# The RTF reader: snippets, word-processor files and the shipped help text.
morvel_test(test_rtf
    SOURCES test_rtf.cpp test_rtf_files.cpp
    LIBS morvel_rtf
    GUI)
target_compile_definitions(test_rtf PRIVATE
    MORVEL_RTF_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/rtf"
    MORVEL_HELP_SOURCE="${PROJECT_SOURCE_DIR}/res/Morvel.rtf"
    MORVEL_HELP_BUILT="${PROJECT_BINARY_DIR}/src/Morvel.rtf")

# The fuzz target's seeds and past findings, replayed through the same entry point without libFuzzer.
add_executable(rtf_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/rtf_fuzz.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(rtf_fuzz_replay PRIVATE morvel_rtf morvel_flags)
add_test(NAME rtf_fuzz_replay
    COMMAND rtf_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/rtf ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/rtf
            ${PROJECT_SOURCE_DIR}/res/Morvel.rtf)
set_tests_properties(rtf_fuzz_replay PROPERTIES TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
