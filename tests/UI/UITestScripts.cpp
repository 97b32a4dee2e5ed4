#include "tests/UI/UITestScripts.tav.h"
