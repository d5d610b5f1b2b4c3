// Deletion and recovery: rub-out, word and line-end deletion, and giving back
// what the deletion ring holds.
#pragma once
#include "ops.h"
