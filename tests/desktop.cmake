# The program as a desktop citizen: its data files, Qt's Polish texts, and the installed tree.
morvel_test(test_desktop GUI SOURCES test_datafiles.cpp test_translations.cpp LIBS morvel_ui)

# The installed tree and the validators a desktop uses: install into a temporary prefix and check it.
add_executable(datafile_probe datafile_probe.cpp)
target_link_libraries(datafile_probe PRIVATE morvel_core morvel_flags)
foreach(mode layout validate)
    set(args)
    if(mode STREQUAL validate)
        set(args --validate)
    endif()
    add_test(NAME install_${mode}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_tree.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                     ${PROJECT_SOURCE_DIR} $<TARGET_FILE:datafile_probe> ${args})
    set_tests_properties(install_${mode} PROPERTIES
        SKIP_RETURN_CODE 77 TIMEOUT 120
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;QT_QPA_PLATFORM=offscreen"
        # Nothing of the caller's desktop session reaches the test.
        ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;DBUS_SESSION_BUS_ADDRESS=unset:")
endforeach()
