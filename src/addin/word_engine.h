#pragma once
// The services of the add-in library with the conversion engine: documents are opened
// in the host's Word (the object model's Application, handed over by the host) and
// converted by the engine's driver.
#include "addin/batch_engine.h"

namespace brv {

HostServices word_engine_services();

}  // namespace brv
