add_library(morvel_window_fixture STATIC support/ScriptedDialogs.cpp support/WindowFixture.cpp)
target_link_libraries(morvel_window_fixture PUBLIC morvel_ui morvel_test_support Qt6::Test)

morvel_test(test_window GUI SOURCES test_window.cpp LIBS morvel_window_fixture)
morvel_test(test_runs GUI SOURCES test_runs.cpp LIBS morvel_window_fixture)
morvel_test(test_field GUI SOURCES test_field.cpp LIBS morvel_window_fixture)
morvel_test(test_utilities GUI SOURCES test_password.cpp test_utilities.cpp LIBS morvel_window_fixture)
morvel_test(test_progress GUI SOURCES test_progress.cpp LIBS morvel_window_fixture)
morvel_test(test_help GUI SOURCES test_help.cpp LIBS morvel_window_fixture LOCK help_file)
