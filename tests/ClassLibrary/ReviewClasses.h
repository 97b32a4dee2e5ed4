#pragma once
// Three kinds of class as game code writes them, declared in ReviewClasses.tav.

#include "tests/ClassLibrary/ReviewClasses.tav.h"

namespace review
{
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::List;
using tavrec::vm::corlib::StringBuilder;
}
