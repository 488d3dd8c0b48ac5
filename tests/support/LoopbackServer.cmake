# The loopback web server as a ctest fixture: "loopback-start" runs before every test that
# needs it, "loopback-stop" after the last. Tests under Wine cannot start Linux programs, so
# ctest does it. The port is picked per build folder so parallel builds rarely meet; the
# script moves on to the next free port and writes the one it used to <dir>/port.
set(TAMREL_LOOPBACK_DIR ${CMAKE_BINARY_DIR}/loopback)
string(MD5 _lb_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_lb_hash}" 0 4 _lb_hex)
math(EXPR TAMREL_LOOPBACK_PORT "18000 + (0x${_lb_hex} % 50) * 20")
# The same folder as the program under Wine sees it (drive Z: is the Linux root).
string(REPLACE "/" "\\" _lb_win "${TAMREL_LOOPBACK_DIR}")
set(TAMREL_LOOPBACK_DIR_WIN "Z:${_lb_win}")

set(_lb_script ${CMAKE_SOURCE_DIR}/testsupport/loopback-server.sh)
add_test(NAME loopback-start COMMAND bash ${_lb_script} start ${TAMREL_LOOPBACK_DIR} ${TAMREL_LOOPBACK_PORT})
add_test(NAME loopback-stop COMMAND bash ${_lb_script} stop ${TAMREL_LOOPBACK_DIR})
set_tests_properties(loopback-start PROPERTIES FIXTURES_SETUP loopback)
set_tests_properties(loopback-stop PROPERTIES FIXTURES_CLEANUP loopback)

# Makes test NAME wait for the server; it finds the folder in TAMREL_LOOPBACK_DIR.
function(tamrel_use_loopback NAME)
    set_tests_properties(${NAME} PROPERTIES FIXTURES_REQUIRED loopback)
    set_property(TEST ${NAME} APPEND PROPERTY ENVIRONMENT "TAMREL_LOOPBACK_DIR=${TAMREL_LOOPBACK_DIR_WIN}")
endfunction()
