# One place for compiler flags: every target links morvel_flags.
add_library(morvel_flags INTERFACE)
target_compile_features(morvel_flags INTERFACE cxx_std_20)
target_compile_options(morvel_flags INTERFACE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(morvel_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    _FILE_OFFSET_BITS=64)

if(MORVEL_SANITIZE)
    target_compile_options(morvel_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
    target_link_options(morvel_flags INTERFACE -fsanitize=address,undefined)
endif()
