#pragma once
// Structs and enums (in the Zoo assembly, namespace Boxed) behind the boxed struct and enum tests,
// declared in BoxedStructClasses.tav.

#include "tests/Tavrec/ContractClasses.h"

#include "tests/Tavrec/BoxedStructClasses.tav.h"
