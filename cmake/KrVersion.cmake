# The suite's product version, carried by every binary's version resource.
set(KR_PRODUCT_VERSION_TEXT "1.0.0.0")
set(KR_VERSION_COMMA "1,0,0,0")

# kr_add_version_resource(target "File description" "OriginalName.dll")
function(kr_add_version_resource target description original)
  set(KR_FILE_DESCRIPTION "${description}")
  set(KR_ORIGINAL_NAME "${original}")
  get_filename_component(KR_INTERNAL_NAME "${original}" NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
