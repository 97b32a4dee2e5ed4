#pragma once
// Classes declared in CollectionForm.tav, for the tests of generated collection fields.

#include "tests/ClassLibrary/CollectionForm.tav.h"
