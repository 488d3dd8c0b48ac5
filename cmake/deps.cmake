# Third-party libraries compiled for the target from Debian's source packages
# (cmake/Prerequisites.cmake has checked that they are there).

add_library(dep_sqlite3 STATIC ${TAMREL_DEPS_DIR}/sqlite/sqlite3.c)
target_include_directories(dep_sqlite3 SYSTEM PUBLIC ${TAMREL_DEPS_DIR}/sqlite)
target_compile_definitions(dep_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(dep_sqlite3 PRIVATE -w)

set(_tx ${TAMREL_DEPS_DIR}/tinyxml)
add_library(dep_tinyxml STATIC ${_tx}/tinystr.cpp ${_tx}/tinyxml.cpp ${_tx}/tinyxmlerror.cpp ${_tx}/tinyxmlparser.cpp)
target_include_directories(dep_tinyxml SYSTEM PUBLIC ${_tx})
target_compile_options(dep_tinyxml PRIVATE -w)

set(_js ${TAMREL_DEPS_DIR}/jsoncpp)
add_library(dep_jsoncpp STATIC ${_js}/src/lib_json/json_reader.cpp ${_js}/src/lib_json/json_value.cpp
            ${_js}/src/lib_json/json_writer.cpp)
target_include_directories(dep_jsoncpp SYSTEM PUBLIC ${_js}/include)
target_compile_options(dep_jsoncpp PRIVATE -w)

set(_qr ${TAMREL_DEPS_DIR}/qrencode)
add_library(dep_qrencode STATIC ${_qr}/bitstream.c ${_qr}/mask.c ${_qr}/mmask.c ${_qr}/mqrspec.c
            ${_qr}/qrencode.c ${_qr}/qrinput.c ${_qr}/qrspec.c ${_qr}/rsecc.c ${_qr}/split.c)
target_include_directories(dep_qrencode SYSTEM PUBLIC ${_qr})
target_compile_definitions(dep_qrencode PRIVATE STATIC_IN_RELEASE=static MAJOR_VERSION=4 MINOR_VERSION=1
                           MICRO_VERSION=1 VERSION="4.1.1")
target_compile_options(dep_qrencode PRIVATE -w)

# GoogleTest from the sources of Debian's googletest package.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TAMREL_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
