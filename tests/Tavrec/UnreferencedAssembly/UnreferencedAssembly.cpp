// The bodies of UnreferencedAssembly.tav (Lonely has none); its registration is generated into
// this library, and nothing outside it names either.

#include "tests/Tavrec/UnreferencedAssembly/UnreferencedAssembly.tav.h"
