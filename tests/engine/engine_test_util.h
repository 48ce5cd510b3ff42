#pragma once
#include <string>

#include "engine/alg_state.h"
#include "engine/conversion_context.h"

namespace brv::test {

// A fresh conversion record with the given options and its output tokens built.
inline void FreshState(const EngineOptions& options = EngineOptions()) {
  State = TAlgState();
  State.Opt = options;
  InitOutputTokens();
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

}  // namespace brv::test
