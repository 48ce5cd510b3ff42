#pragma once
// libgsf, opened when the first encrypted document is read or written instead of being
// linked: with GLib, GIO and their dependencies it would otherwise add thousands of
// relocations and GObject's start-up to every process that opens documents. The gsf
// headers give the types; the functions the compound-file code calls are resolved into
// a table (GLib's come through libgsf's own dependencies).
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <string>

#include "platform/runtime_library.h"

namespace word::pkg {

#define BRV_GSF_FUNCTIONS(X)      \
  X(gsf_init)                     \
  X(gsf_input_memory_new)         \
  X(gsf_input_size)               \
  X(gsf_input_read)               \
  X(gsf_infile_msole_new)         \
  X(gsf_infile_child_by_name)     \
  X(gsf_output_memory_new)        \
  X(gsf_output_memory_get_bytes)  \
  X(gsf_output_size)              \
  X(gsf_output_write)             \
  X(gsf_output_close)             \
  X(gsf_outfile_msole_new)        \
  X(gsf_outfile_new_child)        \
  X(g_object_unref)               \
  X(g_error_free)

struct GsfFunctions {
#define BRV_GSF_FIELD(name) decltype(&::name) name = nullptr;
  BRV_GSF_FUNCTIONS(BRV_GSF_FIELD)
#undef BRV_GSF_FIELD
};

// The library this process uses (the soname found when the code was configured), opened
// and started (gsf_init) on the first call from any thread and kept until the process
// ends. Null when it cannot be; `error` then says why.
const GsfFunctions* ProcessGsfLibrary(std::string& error);

}  // namespace word::pkg
