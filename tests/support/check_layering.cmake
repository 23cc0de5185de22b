# Fails when a library includes one it must not depend on. The libraries depend one way:
# gui, cli -> core; gui -> rtf -> core. Inside core the floors do too: text -> fs -> cipher ->
# check -> run, each including only itself and the floors before it. The file layer's test seam is
# included by the file layer alone (and by the tests).
# Run with: cmake -DSOURCE_DIR=<src> -P check_layering.cmake
set(forbidden_core "gui/|cli/|rtf/")
set(forbidden_rtf "gui/|cli/")
set(forbidden_cli "gui/|rtf/")
set(core_floors text fs cipher check run)
set(failures "")

foreach(library core rtf cli gui)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${library}/*.h ${SOURCE_DIR}/${library}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} includes REGEX "^#include")
        file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
        foreach(line IN LISTS includes)
            # Neither a forbidden library's header nor any widget.
            if(NOT library STREQUAL "gui" AND (line MATCHES "#include \"(${forbidden_${library}})" OR
               line MATCHES "#include <Q(Widget|Dialog|MainWindow|Abstract|List|Push|Label|Application)"))
                string(APPEND failures "${relative}: ${line}\n")
            endif()
            if(line MATCHES "#include \"core/fs/FileFaults.h\"" AND NOT relative MATCHES "^core/fs/")
                string(APPEND failures "${relative}: ${line} (the seam is the file layer's)\n")
            endif()
        endforeach()
        # A floor of core includes no floor above it.
        if(library STREQUAL "core")
            if(NOT relative MATCHES "^core/([^/]+)/")
                string(APPEND failures "${relative}: outside the floors of core (${core_floors})\n")
                continue()
            endif()
            list(FIND core_floors ${CMAKE_MATCH_1} floor)
            if(floor LESS 0)
                string(APPEND failures "${relative}: ${CMAKE_MATCH_1} is not a floor of core (${core_floors})\n")
                continue()
            endif()
            foreach(line IN LISTS includes)
                if(line MATCHES "#include \"core/([^/]+)/")
                    list(FIND core_floors ${CMAKE_MATCH_1} included)
                    if(included LESS 0 OR included GREATER floor)
                        string(APPEND failures "${relative}: ${line} (a floor above)\n")
                    endif()
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "Includes against the direction of the libraries:\n${failures}")
endif()
