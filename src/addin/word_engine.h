#pragma once
// The services of the add-in library with the conversion engine: documents are opened
// in the host's Word (the object model's Application, handed over by the host) and
// converted by the engine's driver.
#include "addin/batch_engine.h"

namespace brv {

class TOpt;

HostServices word_engine_services();
// The options of the conversion an engine of word_engine_services() works on.
const TOpt& word_engine_options(IBatchEngine& engine);

}  // namespace brv
