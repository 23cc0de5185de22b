# One place for compiler flags: every target links morvel_flags.
add_library(morvel_flags INTERFACE)
target_compile_features(morvel_flags INTERFACE cxx_std_20)
target_compile_options(morvel_flags INTERFACE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(morvel_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    _FILE_OFFSET_BITS=64)
# MorvelVersion.h, generated from the version in the top CMakeLists.txt.
target_include_directories(morvel_flags INTERFACE ${PROJECT_BINARY_DIR}/generated)

if(MORVEL_SANITIZE)
    target_compile_options(morvel_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
    target_link_options(morvel_flags INTERFACE -fsanitize=address,undefined)
endif()

# Debian's hardening (what dpkg-buildflags gives a package) in the optimised builds that ship: fortified libc
# calls, stack protector, stack clash protection, control-flow protection (CET), full RELRO with immediate
# binding, PIE (Qt compiles every object with -fPIC). Not with the sanitizers, which replace the fortified
# calls with checks of their own, and not at -O0, where _FORTIFY_SOURCE does nothing but warn.
option(MORVEL_HARDEN "Build optimised builds with Debian's hardening flags (never with the sanitizers)" ON)
if(MORVEL_HARDEN AND NOT MORVEL_SANITIZE)
    set(morvel_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    target_compile_options(morvel_flags INTERFACE
        "$<${morvel_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>"
        "$<${morvel_optimised}:-fstack-clash-protection;-fcf-protection>")
    target_link_options(morvel_flags INTERFACE
        "$<${morvel_optimised}:LINKER:-z,relro,-z,now>"
        "$<$<AND:${morvel_optimised},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>")
endif()
