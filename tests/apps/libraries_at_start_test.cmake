# The client and the add-in library must not bring libgd, libcurl or libgsf (and the
# dozens of libraries behind them) into their process: the engine opens libgd when the
# first picture needs it, the updater libcurl on its first download, the object model
# libgsf for the first encrypted document.
# Called with -DPROGRAM=<the client> -DLIBRARY=<the add-in library> -DLDD=<ldd>.
foreach(file ${PROGRAM} ${LIBRARY})
  execute_process(COMMAND ${LDD} ${file} OUTPUT_VARIABLE needed RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LDD} ${file} failed (${rc})")
  endif()
  if(needed MATCHES "(libgd|libcurl|libgsf-1)\\.so")
    message(FATAL_ERROR "${file} loads ${CMAKE_MATCH_1} at start:\n${needed}")
  endif()
endforeach()
