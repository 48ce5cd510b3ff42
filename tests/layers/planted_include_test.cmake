# The include check (layers and engine stages) against planted includes. Called with
# -DCHECK=<check_includes.cmake> -DLAYERS=<build>/layers.txt -DSOURCES=<src> -DWORK=<scratch folder>.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(failed "")

# Runs the check on LAYERS_FILE and SOURCE_DIR; its exit code and output into the two names.
function(run_check layers_file source_dir code_out text_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYERS=${layers_file} -DSOURCES=${source_dir} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${code_out} ${code} PARENT_SCOPE)
  set(${text_out} "${out}${err}" PARENT_SCOPE)
endfunction()

# Adds to `failed` (of the caller) when TEXT does not report exactly COUNT offences.
function(expect_offence_count label text count)
  string(REGEX MATCHALL "[^ \n]+ \\([a-z_0-9]+\\) includes" reported "${text}")
  list(LENGTH reported found)
  if(NOT found EQUAL count)
    set(failed ${failed} "${label}: ${found} offences reported, ${count} expected:\n${text}" PARENT_SCOPE)
  endif()
endfunction()

# A small tree: "low" under "mid" under "top", and "mid/api" (its own library, linked by
# "mid" and "top"). Each file: its path, then the header it includes.
set(tree "${WORK}/small")
file(WRITE ${tree}/layers.txt
     "low|low|\nmid_api|mid/api|low\nmid|mid|mid_api,low\ntop|top|mid,mid_api,low\n")
set(files
  "low/a.h|low/b.h"           # own library
  "low/b.h|mid/c.h"           # upward: offends
  "mid/c.h|low/a.h"           # downward
  "mid/c.cpp|mid/api/i.h"     # the interface library it links
  "mid/api/i.h|mid/c.h"       # an interface reaching into its user: offends
  "top/t.cpp|mid/api/i.h"     # reached through "mid" and directly
  "top/u.cpp|low/a.h"         # two layers down
  "low/d.cpp|zlib.h"          # not a file of the tree: not checked
  "mid/api/j.h|top/t.h")      # an include of a header that does not exist: not checked
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 header)
  file(WRITE ${tree}/src/${path} "#pragma once\n#include \"${header}\"\n")
endforeach()
run_check(${tree}/layers.txt ${tree}/src code text)
if(code EQUAL 0)
  list(APPEND failed "small tree: the check passed")
endif()
foreach(offence "low/b.h (low) includes mid/c.h of mid" "mid/api/i.h (mid_api) includes mid/c.h of mid")
  string(FIND "${text}" "${offence}" at)
  if(at EQUAL -1)
    list(APPEND failed "small tree: not reported: ${offence}")
  endif()
endforeach()
expect_offence_count("small tree" "${text}" 2)

# A small engine, one library, with a file or two on every level of its stages. Each
# file: its path, then the header it includes.
set(tree "${WORK}/stages")
file(WRITE ${tree}/layers.txt "engine|engine|\n")
set(files
  "engine/driver.cpp|engine/walk/w.h"           # the run drives the walk
  "engine/walk/w.cpp|engine/paragraph/p.h"      # downward
  "engine/prepare/r.cpp|engine/walk/w.h"        # the walk's own level
  "engine/table/t.h|engine/images/i.h"          # tables and pictures share a level
  "engine/paragraph/p.cpp|engine/style/s.h"     # downward
  "engine/style/s.cpp|engine/format/f.h"
  "engine/images/i.cpp|engine/conversion.h"     # the record, at the bottom
  "engine/output/o.cpp|engine/naming/n.h"
  "engine/naming/n.cpp|engine/word_walk.h"
  "engine/table/t.cpp|engine/walk/w.h"          # up to the walk: offends
  "engine/format/f.cpp|engine/style/s.h"        # up to the style sheet: offends
  "engine/images/i.h|engine/paragraph/p.h"      # up to the paragraph: offends
  "engine/naming/n.h|engine/output/o.h"         # up to output: offends
  "engine/conversion.h|engine/paragraph/p.h"    # the record includes a stage: offends
  "engine/walk/w.h|engine/convert.h"            # up to the run: offends
  "engine/extra/x.cpp|engine/conversion.h")     # a folder not in the order: offends
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 header)
  file(WRITE ${tree}/src/${path} "#pragma once\n#include \"${header}\"\n")
endforeach()
foreach(header "engine/paragraph/p.h" "engine/style/s.h" "engine/format/f.h" "engine/output/o.h" "engine/word_walk.h"
        "engine/convert.h")
  if(NOT EXISTS ${tree}/src/${header})
    file(WRITE ${tree}/src/${header} "#pragma once\n")
  endif()
endforeach()
run_check(${tree}/layers.txt ${tree}/src code text)
if(code EQUAL 0)
  list(APPEND failed "stages: the check passed")
endif()
foreach(offence "engine/table/t.cpp (table) includes engine/walk/w.h of walk, a stage above table"
                "engine/format/f.cpp (format) includes engine/style/s.h of style, a stage above format"
                "engine/images/i.h (images) includes engine/paragraph/p.h of paragraph, a stage above images"
                "engine/naming/n.h (naming) includes engine/output/o.h of output, a stage above naming"
                "engine/conversion.h (record) includes engine/paragraph/p.h of paragraph, a stage above record"
                "engine/walk/w.h (walk) includes engine/convert.h of run, a stage above walk"
                "engine/extra/x.cpp: engine/extra has no place in the engine's stage order")
  string(FIND "${text}" "${offence}" at)
  if(at EQUAL -1)
    list(APPEND failed "stages: not reported: ${offence}")
  endif()
endforeach()
expect_offence_count("stages" "${text}" 6)

# A copy of the real tree with two upward includes planted: the windows must not reach
# the add-in's engine seam, which only the add-in links, and the engine's output stage
# must not reach the walk.
set(copy "${WORK}/real")
file(COPY ${SOURCES}/ DESTINATION ${copy}/src FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
file(APPEND ${copy}/src/ui/common/dialog_services.h "#include \"addin/word_engine.h\"\n")
file(APPEND ${copy}/src/engine/output/html_writer.h "#include \"engine/walk/story_walk.h\"\n")
run_check(${LAYERS} ${copy}/src code text)
if(code EQUAL 0)
  list(APPEND failed "real tree: the check passed")
endif()
foreach(offence "ui/common/dialog_services.h (brv_ui) includes addin/word_engine.h of brv_addin"
                "engine/output/html_writer.h (output) includes engine/walk/story_walk.h of walk, a stage above output")
  string(FIND "${text}" "${offence}" at)
  if(at EQUAL -1)
    list(APPEND failed "real tree: the planted include was not reported: ${offence}\n${text}")
  endif()
endforeach()
expect_offence_count("real tree" "${text}" 2)

if(failed)
  list(JOIN failed "\n" message)
  message(FATAL_ERROR "${message}")
endif()
file(REMOVE_RECURSE ${WORK})
