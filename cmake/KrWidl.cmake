# COM interface definitions compiled with mingw-w64's IDL compiler (widl, from
# Debian's mingw-w64-tools). Our IDL files import the base declarations in
# platform/idl; type libraries take IUnknown from Wine's stdole2.tlb.
find_program(KR_WIDL NAMES x86_64-w64-mingw32-widl widl)
if(NOT KR_WIDL)
  message(FATAL_ERROR "widl not found (apt-get install mingw-w64-tools)")
endif()
find_file(KR_STDOLE2_TLB stdole2.tlb
          PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KR_STDOLE2_TLB)
  message(FATAL_ERROR "stdole2.tlb not found (apt-get install wine64)")
endif()
get_filename_component(KR_STDOLE2_DIR ${KR_STDOLE2_TLB} DIRECTORY)
set(KR_IDL_BASE ${CMAKE_SOURCE_DIR}/platform/idl)

# kr_widl_header(idl outdir [IMPORTS dirs...]): writes <name>.h and <name>_i.c
# (the interface identifiers) into outdir.
function(kr_widl_header idl outdir)
  cmake_parse_arguments(W "" "" "IMPORTS" ${ARGN})
  get_filename_component(name ${idl} NAME_WE)
  set(includes -I ${KR_IDL_BASE})
  foreach(dir ${W_IMPORTS})
    list(APPEND includes -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${outdir}/${name}.h ${outdir}/${name}_i.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${KR_WIDL} -m64 ${includes} -h -o ${outdir}/${name}.h ${idl}
    COMMAND ${KR_WIDL} -m64 ${includes} -u -o ${outdir}/${name}_i.c ${idl}
    DEPENDS ${idl} ${KR_IDL_BASE}/unknwn.idl ${KR_IDL_BASE}/wtypes.idl
    COMMENT "widl ${name}.idl")
endfunction()

# kr_widl_typelib(idl tlb [IMPORTS idl files...]): the type library of the
# IDL's library block. The IDL and the IDL files it imports are read in code
# page 932, as our Japanese help texts are stored in type libraries (the
# source files themselves are UTF-8).
function(kr_widl_typelib idl tlb)
  cmake_parse_arguments(W "" "" "IMPORTS" ${ARGN})
  get_filename_component(name ${idl} NAME_WE)
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}_cp932)
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${workdir})
  foreach(file ${idl} ${W_IMPORTS})
    get_filename_component(fname ${file} NAME)
    list(APPEND commands COMMAND iconv -f UTF-8 -t CP932 ${file} -o ${workdir}/${fname})
  endforeach()
  get_filename_component(idlname ${idl} NAME)
  add_custom_command(
    OUTPUT ${tlb}
    ${commands}
    COMMAND ${KR_WIDL} -m64 -I ${workdir} -I ${KR_IDL_BASE} -L ${KR_STDOLE2_DIR} -t -o ${tlb} ${workdir}/${idlname}
    DEPENDS ${idl} ${W_IMPORTS} ${KR_IDL_BASE}/unknwn.idl ${KR_IDL_BASE}/wtypes.idl
    COMMENT "widl type library ${name}")
endfunction()
