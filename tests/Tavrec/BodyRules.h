#pragma once
// Classes declared in BodyRules.tav, for the tests of the rules bodies get from the form.

#include "tests/Tavrec/BodyRules.tav.h"
