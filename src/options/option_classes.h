#pragma once
// Start-up and shutdown of the options model.

namespace brv {

// Registers the option classes that INI text may name as list items, and the options'
// message texts. Safe to call again; TProgramOptions' constructor calls it.
void RegisterOptionClasses();
void UnregisterOptionClasses();

// Start-up: registers the classes and checks the field-type table.
// Shutdown: unregisters the classes.
void InitOptionsModel();
void DoneOptionsModel();

}  // namespace brv
