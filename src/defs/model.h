#pragma once
// The definition model: defs, fields, maps, maplets, constants, macros,
// the process-wide tables that own them and the lookups by name.

#include "defs/attributes.h"
#include "defs/model_field.h"
#include "defs/model_map.h"
#include "defs/model_tables.h"
#include "defs/model_var.h"
