#pragma once
// Classes declared in GeneratedForm.tav, for the tests of what the class generator gives.

#include "tests/Tavrec/GeneratedForm.tav.h"
