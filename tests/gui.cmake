morvel_test(test_window GUI
    SOURCES test_window.cpp support/ScriptedDialogs.cpp support/WindowFixture.cpp
    LIBS morvel_ui)
