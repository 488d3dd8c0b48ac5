# What the build takes from the build machine, each with the Debian package that provides it
# (./dev setup installs them all). Checked before anything uses them, so that a machine set
# up by hand is told what to install rather than where deep in the configure step it broke.
set(TAMREL_GTEST_DIR /usr/src/googletest)
set(TAMREL_WINE_IDL_DIR /usr/include/wine/wine/windows)
set(TAMREL_WINE_TLB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows)

set(_missing "")

# _tamrel_need_path(PATH PACKAGE): PATH, a file or folder, comes with the Debian package PACKAGE.
macro(_tamrel_need_path path package)
    if(NOT EXISTS "${path}")
        list(APPEND _missing "  ${package}  (for ${path})")
    endif()
endmacro()

# _tamrel_need_program(VAR NAME PACKAGE): finds the build machine's program NAME into VAR.
macro(_tamrel_need_program var name package)
    find_program(${var} ${name} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${var})
        list(APPEND _missing "  ${package}  (for the program ${name})")
    endif()
endmacro()

_tamrel_need_path(${TAMREL_GTEST_DIR}/CMakeLists.txt googletest)
_tamrel_need_path(${TAMREL_WINE_IDL_DIR}/oaidl.idl libwine-dev)
_tamrel_need_path(${TAMREL_WINE_TLB_DIR}/stdole2.tlb wine32:i386)
_tamrel_need_program(TAMREL_WIDL i686-w64-mingw32-widl mingw-w64-tools)
_tamrel_need_program(TAMREL_TCLSH tclsh tcl)
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
    list(APPEND _missing "  python3  (for the program python3)")
endif()
find_file(TAMREL_UNIHAN_READINGS NAMES Unihan_Readings.txt Unihan_Readings.txt.bz2 Unihan.zip
          PATHS /usr/share/unicode /usr/share/unicode-data NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TAMREL_UNIHAN_READINGS)
    list(APPEND _missing "  unicode-data  (for the Unihan readings in /usr/share/unicode)")
endif()

# The third-party libraries are unpacked from Debian's source packages by tools/build-deps.sh.
if(NOT TAMREL_DEPS_DIR)
    list(APPEND _missing "  (TAMREL_DEPS_DIR is not set: configure through ./dev build)")
else()
    foreach(_dep sqlite/sqlite3.c:sqlite3 tinyxml/tinyxml.cpp:tinyxml
                 jsoncpp/src/lib_json/json_value.cpp:libjsoncpp qrencode/qrencode.c:qrencode)
        string(REPLACE ":" ";" _dep "${_dep}")
        list(GET _dep 0 _file)
        list(GET _dep 1 _srcpkg)
        if(NOT EXISTS "${TAMREL_DEPS_DIR}/${_file}")
            list(APPEND _missing
                 "  source package ${_srcpkg}  (for ${TAMREL_DEPS_DIR}/${_file}: run tools/build-deps.sh)")
        endif()
    endforeach()
endif()

if(_missing)
    list(JOIN _missing "\n" _missing)
    message(FATAL_ERROR "This machine lacks what these Debian packages provide; ./dev setup installs "
                        "them all:\n${_missing}\n")
endif()
