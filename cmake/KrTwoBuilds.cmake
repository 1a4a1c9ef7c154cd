# kr_add_two_builds(target [WIN32] OBJECTS objlib... [LIBS lib...]
#                   OUTPUT_NAME name DESCRIPTION text)
#
# One program, two builds from the same object libraries:
#   <target>      into bin/, with the hardware device-I/O backend (deviceio_win32),
#                 for real boards;
#   <target>_sim  into sim/, with the simulated backend (deviceio_sim), beside the
#                 simulated library builds (KRCTL_API_sim, KRX05API_sim).
# Both are named OUTPUT_NAME.exe and carry the same version resource. The
# backend is linked after LIBS, so the shared code that calls it comes first.
function(kr_add_two_builds target)
  cmake_parse_arguments(B "WIN32" "OUTPUT_NAME;DESCRIPTION" "OBJECTS;LIBS" ${ARGN})
  if(NOT B_OBJECTS OR NOT B_OUTPUT_NAME OR NOT B_DESCRIPTION)
    message(FATAL_ERROR "kr_add_two_builds(${target}): OBJECTS, OUTPUT_NAME and DESCRIPTION are required")
  endif()
  set(kind)
  if(B_WIN32)
    set(kind WIN32)
  endif()
  set(objects)
  foreach(lib ${B_OBJECTS})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()

  foreach(build hardware sim)
    if(build STREQUAL "hardware")
      set(name ${target})
      set(backend deviceio_win32)
    else()
      set(name ${target}_sim)
      set(backend deviceio_sim)
    endif()
    add_executable(${name} ${kind} ${objects})
    target_link_libraries(${name} PRIVATE ${B_LIBS} ${backend})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${B_OUTPUT_NAME})
    kr_add_version_resource(${name} "${B_DESCRIPTION}" "${B_OUTPUT_NAME}.exe")
  endforeach()
  set_target_properties(${target}_sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KR_SIM_OUTPUT_DIR})
  add_dependencies(${target}_sim KRCTL_API_sim KRX05API_sim)
endfunction()
