# The RTF reader: snippets, word-processor files, the seed corpus of the fuzz target, the shipped help text.
morvel_test(test_rtf
    SOURCES test_rtf.cpp test_rtf_files.cpp
    LIBS morvel_rtf
    GUI)
target_compile_definitions(test_rtf PRIVATE
    MORVEL_RTF_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/rtf"
    MORVEL_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/rtf"
    MORVEL_HELP_SOURCE="${PROJECT_SOURCE_DIR}/res/Morvel.rtf"
    MORVEL_HELP_BUILT="${PROJECT_BINARY_DIR}/src/Morvel.rtf")
