# The generator refuses a descriptions table with a key left out, a key that does not exist
# and a value of an enumeration left unexplained, and names each.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${DESCRIPTIONS} table)
# Drop FindText's record (its id line and its indented lines).
string(REGEX REPLACE "\nOPTIONS\\.ReplacementRules\\.N\\.FindText\n(  [^\n]*\n)+" "\n" table "${table}")
# Drop one value of SearchMethod.
string(REGEX REPLACE "\n  = smPerlRegExp:[^\n]*" "" table "${table}")
string(APPEND table "OPTIONS.NoSuchOption\n  Describes nothing.\n")
file(WRITE ${WORK}/descriptions.txt "${table}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${WORK} XDG_CONFIG_HOME=${WORK}/config
                        ${GENERATOR} ${WORK}/options.html ${WORK}/descriptions.txt
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
set(failed "")
if(result EQUAL 0)
  list(APPEND failed "the generator accepted the table")
endif()
if(EXISTS ${WORK}/options.html)
  list(APPEND failed "the generator wrote the page")
endif()
foreach(expected IN ITEMS "OPTIONS.ReplacementRules.N.FindText: no description"
                          "OPTIONS.ReplacementRules.N.SearchMethod: value smPerlRegExp not explained"
                          "OPTIONS.NoSuchOption: described, but no such key")
  string(FIND "${errors}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failed "no '${expected}' in: ${errors}")
  endif()
endforeach()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
