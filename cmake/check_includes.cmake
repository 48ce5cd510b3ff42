# The layers seen through the headers: every `#include "..."` of a file below SOURCES
# that names a file of SOURCES must name one of the file's own library or of a library
# that library links (directly or not). The link check alone misses a library that
# compiles against another's headers without linking it.
#
#   cmake -DLAYERS=<build>/layers.txt -DSOURCES=<src> -P check_includes.cmake
#
# LAYERS is written by brv_check_layers: "NAME|FOLDER|LINKED" per library, FOLDER below
# SOURCES, LINKED ","-separated. A file belongs to the library of the longest FOLDER that holds it; files of
# no library, and includes of files outside SOURCES, are not checked. Lists every
# offending include and fails when there is one.
cmake_minimum_required(VERSION 3.25)
if(NOT LAYERS OR NOT SOURCES)
  message(FATAL_ERROR "usage: cmake -DLAYERS=FILE -DSOURCES=DIR -P check_includes.cmake")
endif()
file(STRINGS ${LAYERS} layer_lines)
set(libs "")
foreach(line IN LISTS layer_lines)
  string(REGEX MATCH "^([^|]+)\\|([^|]*)\\|(.*)$" parsed "${line}")
  if(NOT parsed)
    message(FATAL_ERROR "${LAYERS}: not a layer line: ${line}")
  endif()
  list(APPEND libs ${CMAKE_MATCH_1})
  set(folder_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  string(REPLACE "," ";" linked "${CMAKE_MATCH_3}")
  set(linked_${CMAKE_MATCH_1} "${linked}")
endforeach()

# The library of a path below SOURCES, or "" when none holds it.
function(owner_of path out)
  set(best "")
  set(best_length -1)
  foreach(lib IN LISTS libs)
    set(folder "${folder_${lib}}")
    string(LENGTH "${folder}" length)
    if(length GREATER best_length)
      string(FIND "${path}" "${folder}/" at)
      if(at EQUAL 0)
        set(best ${lib})
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCES} ${SOURCES}/*.h ${SOURCES}/*.cpp)
list(SORT files)
set(offences "")
foreach(file IN LISTS files)
  owner_of("${file}" own)
  if(NOT own)
    continue()
  endif()
  file(STRINGS ${SOURCES}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${include}")
    if(NOT EXISTS ${SOURCES}/${header})
      continue()
    endif()
    owner_of("${header}" theirs)
    if(theirs AND NOT theirs STREQUAL own AND NOT theirs IN_LIST linked_${own})
      list(APPEND offences "${file} (${own}) includes ${header} of ${theirs}, which ${own} does not link")
    endif()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files: every include stays within the libraries its library links")
