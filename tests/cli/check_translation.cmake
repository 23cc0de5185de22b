# Fails when morvel-zak's Polish translation lacks a text of the sources or keeps one they no
# longer have (lupdate run on a copy must change nothing), or leaves a text untranslated.
# Run with: cmake -DLUPDATE=<lupdate and its options, up to -ts> -DTS=<.ts> -DWORK=<folder> -P check_translation.cmake
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/morvel-zak_pl.ts)
configure_file(${TS} ${copy} COPYONLY)
execute_process(COMMAND ${LUPDATE} ${copy} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${out}")
endif()
file(READ ${TS} committed)
file(READ ${copy} updated)
if(NOT committed STREQUAL updated)
    message(FATAL_ERROR "${TS} does not match the sources' texts; build the target morvel_zak_lupdate and "
                        "translate what it adds:\n${out}")
endif()
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<[a-z]*comment>[^<]*</[a-z]*comment>[^<]*)?<translation type=\"unfinished\"" missing "${committed}")
if(missing)
    message(FATAL_ERROR "Texts without a Polish translation in ${TS}:\n${missing}")
endif()
