#pragma once
// The engine's snapshot of the options, taken from the options model: the one road from
// the options (whatever file or INI text they were read from) to the engine.
#include "engine/engine_options.h"
#include "options/opt.h"

namespace brv {

// Every field of EngineOptions from the property of the same meaning in Opt. The HTML
// template keeps at least its four default places and the meta tags their nine
// positions, whatever the options text left in their lists.
EngineOptions EngineOptionsFrom(const TOpt& opt);

}  // namespace brv
