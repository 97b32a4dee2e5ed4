#pragma once
// The engine API's attributes and AttributeHelperEngine (Attributes.tav).

#include "Managed/Engine/Attributes/Attributes.tav.h"
