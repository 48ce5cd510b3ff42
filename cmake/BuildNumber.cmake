# Writes OUTPUT, a header defining BRV_BUILD_NUMBER: BUILD_NUMBER when it is given, else
# the number of commits in the history of the source (SOURCE_DIR), else 0 (a tree without
# git, such as an unpacked source archive). The file is rewritten only when the number
# changes, so a build without a new commit recompiles nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... [-DBUILD_NUMBER=N] -P BuildNumber.cmake
set(number "${BUILD_NUMBER}")
if(number STREQUAL "")
  set(number 0)
  find_program(brv_git git)
  if(brv_git)
    execute_process(COMMAND "${brv_git}" -C "${SOURCE_DIR}" rev-list --count HEAD
                    OUTPUT_VARIABLE counted OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND counted MATCHES "^[0-9]+$")
      set(number "${counted}")
    endif()
  endif()
endif()
if(NOT number MATCHES "^[0-9]+$")
  message(FATAL_ERROR "BRV_BUILD_NUMBER must be a whole number, not '${number}'")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#pragma once\n#define BRV_BUILD_NUMBER ${number}\n" @ONLY)
