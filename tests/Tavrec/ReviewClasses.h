#pragma once
// Three kinds of class as game code writes them, declared in ReviewClasses.tav.

#include "tests/Tavrec/ReviewClasses.tav.h"

namespace zoo
{
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::List;
using tavrec::vm::corlib::StringBuilder;
}
