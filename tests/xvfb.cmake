# The built program on a real X server (Xvfb): window title and size, Esc closes it with status 0.
add_test(NAME x11_smoke COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11_smoke.sh $<TARGET_FILE:morvel>)
set_tests_properties(x11_smoke PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp"
    # The script makes its own display and home; nothing of the caller's desktop session reaches it.
    ENVIRONMENT_MODIFICATION "WAYLAND_DISPLAY=unset:;DBUS_SESSION_BUS_ADDRESS=unset:")
