# brv_library(NAME [SHARED [EXPORTS MAP]] [DEPS ...]): one library from every .cpp of the
# calling folder (sub-folders included); headers are reached as "folder/header.h" from
# src/. Static by default. SHARED makes one copy that every program and add-in library
# of the process uses (in <build>/lib); EXPORTS names a linker version script that
# limits what it exports, so the static libraries it carries stay private to it.
function(brv_library name)
  cmake_parse_arguments(ARG "SHARED" "EXPORTS" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY BRV_LIBRARIES ${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    if(ARG_SHARED)
      add_library(${name} SHARED ${srcs})
      target_link_options(${name} PRIVATE "LINKER:--no-undefined")
      if(ARG_EXPORTS)
        # The library's references to its own functions, vtables and type information bind
        # when it is linked, so the loader resolves only what other objects use. (A program
        # that copied one of its data objects into itself would then see another instance:
        # programs reach its data through its functions, and none holds a copy relocation
        # of it.)
        target_link_options(${name} PRIVATE "LINKER:--version-script=${ARG_EXPORTS}" "LINKER:-Bsymbolic")
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ARG_EXPORTS})
      endif()
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${BRV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# brv_test(NAME DEPS ...): one GoogleTest program from every .cpp of the calling folder.
function(brv_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${BRV_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    BRV_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus"
    BRV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# The libraries a library of ours links directly.
function(brv_linked_libraries lib out)
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(linked ${lib} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(linked ${lib} LINK_LIBRARIES)
  endif()
  if(NOT linked)
    set(linked "")
  endif()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# brv_check_layers(): stops the configuration when a library of ours reaches itself
# through the libraries it links: the libraries are layers, each above the ones it links.
# It also writes <build>/layers.txt for the include check (cmake/check_includes.cmake),
# which holds the headers to the same rule: one line per library, "NAME|FOLDER|LINKED"
# with FOLDER below src/ and LINKED every library of ours it reaches, ","-separated.
function(brv_check_layers)
  get_property(libs GLOBAL PROPERTY BRV_LIBRARIES)
  set(lines "")
  foreach(lib IN LISTS libs)
    brv_linked_libraries(${lib} todo)
    set(seen "")
    while(todo)
      list(POP_FRONT todo dep)
      if(dep STREQUAL lib)
        message(FATAL_ERROR "${lib} links a library that links ${lib} back")
      endif()
      if(dep IN_LIST libs AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        brv_linked_libraries(${dep} more)
        list(APPEND todo ${more})
      endif()
    endwhile()
    get_target_property(dir ${lib} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${dir})
    list(JOIN seen "," linked)
    string(APPEND lines "${lib}|${folder}|${linked}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${lines}")
endfunction()

# brv_com_exports(TARGET): a shared library that is an in-process COM server exports
# only its entry points; everything else (its copy of the runtime included) binds
# inside the library.
function(brv_com_exports target)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/com-exports.map"
    "LINKER:--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/com-exports.map)
endfunction()

# brv_build_tree_run_path(TARGET): the program, linked with its installed run path, gets
# the build tree's after linking ($ORIGIN/../lib: build/bin to build/lib), which keeps the
# room of the longer one (see BrvInstall.cmake).
function(brv_build_tree_run_path target)
  file(RELATIVE_PATH from_origin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DFROM_ORIGIN=${from_origin}
                             -P ${PROJECT_SOURCE_DIR}/cmake/set_run_path.cmake
                     VERBATIM)
endfunction()

# brv_early_lookup(TARGET): the dynamic loader looks a symbol up through the program's
# libraries in the order of its DT_NEEDED entries, and the libraries that bind most of
# their own symbols that way (the crypto library libzip brings in, the C++ and C run-times)
# sit far down that list. Naming them first makes each of those look-ups stop early.
# Nothing changes if a library is not found: it keeps its usual place.
function(brv_early_lookup target)
  set(early)
  # The crypto library only where libzip itself needs it (it depends on how libzip was built).
  set(zip_files ${LIBZIP_LINK_LIBRARIES})
  list(FILTER zip_files INCLUDE REGEX "libzip")
  if(zip_files AND CMAKE_OBJDUMP)
    list(GET zip_files 0 zip_file)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${zip_file} OUTPUT_VARIABLE zip_headers ERROR_QUIET)
    if(zip_headers MATCHES "NEEDED +(libcrypto[^ \t\r\n]*)")
      find_library(BRV_CRYPTO_RUNTIME NAMES ${CMAKE_MATCH_1})
      if(BRV_CRYPTO_RUNTIME)
        list(APPEND early ${BRV_CRYPTO_RUNTIME})
      endif()
    endif()
  endif()
  list(APPEND early -lstdc++)
  find_library(BRV_C_RUNTIME NAMES libc.so.6)
  if(BRV_C_RUNTIME)
    list(APPEND early ${BRV_C_RUNTIME})
  endif()
  # Link options come before the objects on the command line, so these become the first
  # DT_NEEDED entries; --no-as-needed keeps them even where the linker drops unused ones.
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${early} "LINKER:--pop-state")
endfunction()

# brv_soname(OUT LIBRARIES NAME_REGEX): the soname of the first of LIBRARIES (full paths,
# as pkg-config's *_LINK_LIBRARIES give them) whose path matches NAME_REGEX, for code
# that opens that library itself when it is first needed (platform/runtime_library.h).
function(brv_soname out libraries name_regex)
  set(files ${libraries})
  list(FILTER files INCLUDE REGEX "${name_regex}")
  if(NOT files OR NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "no shared library matching ${name_regex}, or no objdump: its soname is unknown")
  endif()
  list(GET files 0 file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE headers ERROR_QUIET)
  if(NOT headers MATCHES "SONAME +([^ \t\r\n]+)")
    message(FATAL_ERROR "${file} names no soname")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
