# orvanto_soname(<variable> <library file>): the soname a library is opened by at run time.
# Libraries we open on first use (dlopen) are named by their soname, never linked.
function(orvanto_soname variable library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump ERROR_QUIET)
  if(NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "No soname found in ${library}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
