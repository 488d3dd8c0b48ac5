# The type library: widl writes the .tlb (embedded as TYPELIB resource 1), the header and the GUIDs.
set(TAMREL_IDL_DIR ${CMAKE_BINARY_DIR}/idl)
set(_idl ${CMAKE_SOURCE_DIR}/idl/tamrel.idl)
file(GLOB _idl_all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/idl/*.idl)
add_custom_command(
    OUTPUT ${TAMREL_IDL_DIR}/tamrel.tlb ${TAMREL_IDL_DIR}/tamrel.h ${TAMREL_IDL_DIR}/tamrel_i.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMREL_IDL_DIR}
    COMMAND ${TAMREL_WIDL} -I${TAMREL_WINE_IDL_DIR} -L${TAMREL_WINE_TLB_DIR}
            -I${CMAKE_SOURCE_DIR}/idl
            -t -T ${TAMREL_IDL_DIR}/tamrel.tlb -h -H ${TAMREL_IDL_DIR}/tamrel.h -u -U ${TAMREL_IDL_DIR}/tamrel_i.c ${_idl}
    DEPENDS ${_idl_all}
    COMMENT "widl tamrel.idl")
add_custom_target(tamrel_idl_gen DEPENDS ${TAMREL_IDL_DIR}/tamrel.tlb ${TAMREL_IDL_DIR}/tamrel.h ${TAMREL_IDL_DIR}/tamrel_i.c)
set_source_files_properties(${TAMREL_IDL_DIR}/tamrel_i.c PROPERTIES GENERATED TRUE)
add_library(tamrel_idl STATIC ${TAMREL_IDL_DIR}/tamrel_i.c)
# Generated: included as a system header (widl writes string defaults into BSTR parameters).
target_include_directories(tamrel_idl SYSTEM PUBLIC ${TAMREL_IDL_DIR})
add_dependencies(tamrel_idl tamrel_idl_gen)
