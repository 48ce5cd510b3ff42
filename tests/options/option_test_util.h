#pragma once
// Descriptor-driven helpers for the option-class tests.
#include <string>

#include "options/property.h"

namespace brv_test {

// The value of a published property as text, found by a dotted path ("BodyClear.BgColorRGB",
// "AltSearchPatterns.0.MatchingPattern", "CommandsToExecute.Count"): booleans "True"/"False",
// enumerations by identifier, sets as identifiers joined by ",", strings as UTF-8.
std::string PropText(const brv::Persistent& obj, const std::string& path);

// Changes every readable and writable simple property of obj (and, recursively, of its
// sub-objects and list items) to a value other than its current one; string lists get one
// more item. Properties whose names are in skip (exact) are left alone.
void Perturb(brv::Persistent& obj, const std::initializer_list<std::string>& skip = {});

}  // namespace brv_test
