# The client and the add-in library must not bring libgd (and the seventy libraries it
# depends on) into their process: the engine opens it when the first picture needs it.
# Called with -DPROGRAM=<the client> -DLIBRARY=<the add-in library> -DLDD=<ldd>.
foreach(file ${PROGRAM} ${LIBRARY})
  execute_process(COMMAND ${LDD} ${file} OUTPUT_VARIABLE needed RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LDD} ${file} failed (${rc})")
  endif()
  if(needed MATCHES "libgd\\.so")
    message(FATAL_ERROR "${file} loads libgd at start:\n${needed}")
  endif()
endforeach()
