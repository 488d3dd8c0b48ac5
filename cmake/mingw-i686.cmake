set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)

# Without the cross compiler CMake reports only that it could not test a compiler.
find_program(TAMREL_CROSS_CXX i686-w64-mingw32-g++-posix)
if(NOT TAMREL_CROSS_CXX)
    message(FATAL_ERROR "i686-w64-mingw32-g++-posix is missing: install the Debian package "
                        "g++-mingw-w64-i686 (./dev setup installs everything the build needs)")
endif()
