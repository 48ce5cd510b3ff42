# The layers seen through the headers: every `#include "..."` of a file below SOURCES
# that names a file of SOURCES must name one of the file's own library or of a library
# that library links (directly or not). The link check alone misses a library that
# compiles against another's headers without linking it.
#
#   cmake -DLAYERS=<build>/layers.txt -DSOURCES=<src> -P check_includes.cmake
#
# LAYERS is written by brv_check_layers: "NAME|FOLDER|LINKED" per library, FOLDER below
# SOURCES, LINKED ","-separated. A file belongs to the library of the longest FOLDER that holds it; files of
# no library, and includes of files outside SOURCES, are not checked.
#
# Inside the engine (engine/ below SOURCES) the stages include one way: a file may
# include files of its own level and of the levels below it, never of one above.
# The levels, top first:
#   the run      engine/convert, engine/driver, engine/entry: set up a conversion and
#                drive the stages;
#   the walk     engine/walk, and engine/prepare, the passes over the document before
#                the walk, which use the same stages below;
#   paragraph    engine/paragraph: one paragraph's HTML with what its text holds
#                (fields, note marks, anchors, links, pictures);
#   table, images  engine/table and engine/images, side by side;
#   style        engine/style: the style sheet and the classes the stages above write;
#   format       engine/format: Word's formatting read into the cache levels and
#                written as CSS, for paragraphs, characters and cells as for the
#                style sheet;
#   output       engine/output: the HTML writer, escaping, code layout, the output files;
#   naming       engine/naming: the names of the run's files, worked out at set-up;
#   the record   every other file of engine/ itself: the Conversion record, the types
#                it holds and the helpers every stage shares (report items, messages,
#                walking Word's collections, reading Word's formatting).
# A folder of engine/ that is not in this order fails the check until it is placed.
# (engine/script_files holds the field scripts, program data with no source file.)
#
# Lists every offending include and fails when there is one.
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

# The engine's levels, top first, as above: the run's files, the stage folders level by
# level, and the record last (every other file of engine/ itself).
set(engine_run_files convert driver entry)
set(engine_levels "walk prepare" "paragraph" "table images" "style" "format" "output" "naming")

# The stage of a path below SOURCES ("run", a folder's name, or "record") and its level
# (0 at the top); an empty stage outside the engine, "?" for a folder not in the order.
function(engine_stage_of path stage_out level_out)
  set(stage "")
  set(level -1)
  if(path MATCHES "^engine/([^/]+)/")
    set(stage "?")
    set(index 1)
    foreach(names IN LISTS engine_levels)
      separate_arguments(names)
      if(CMAKE_MATCH_1 IN_LIST names)
        set(stage ${CMAKE_MATCH_1})
        set(level ${index})
        break()
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
  elseif(path MATCHES "^engine/([^/.]+)[^/]*$")
    if(CMAKE_MATCH_1 IN_LIST engine_run_files)
      set(stage run)
      set(level 0)
    else()
      set(stage record)
      list(LENGTH engine_levels level)
      math(EXPR level "${level} + 1")
    endif()
  endif()
  set(${stage_out} "${stage}" PARENT_SCOPE)
  set(${level_out} ${level} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCES} ${SOURCES}/*.h ${SOURCES}/*.cpp)
list(SORT files)
set(offences "")
foreach(file IN LISTS files)
  owner_of("${file}" own)
  if(NOT own)
    continue()
  endif()
  engine_stage_of("${file}" stage level)
  if(stage STREQUAL "?")
    string(REGEX MATCH "^engine/[^/]+" folder "${file}")
    list(APPEND offences "${file}: ${folder} has no place in the engine's stage order")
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
    if(stage)
      engine_stage_of("${header}" their_stage their_level)
      if(their_stage AND NOT their_stage STREQUAL "?" AND their_level LESS level)
        list(APPEND offences "${file} (${stage}) includes ${header} of ${their_stage}, a stage above ${stage}")
      endif()
    endif()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Includes across the layers or up the engine's stages:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files: every include stays within the libraries its library links, "
               "and the engine's stages include only their own level and those below")
