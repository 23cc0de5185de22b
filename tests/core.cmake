morvel_test(test_core
    SOURCES test_ioerror.cpp test_codepage.cpp test_fileio.cpp test_transform.cpp test_run.cpp
    LIBS morvel_core)
