// Questions about attributes: name lookup, names of numbers, the value hierarchy.
#pragma once
#include "attr_data.h"

int lookup_attr(const char *text);                                // 1 and att_class/att_value, or 0
const char *att_get_name(int type, int value);                    // the name of a type or value
int valid(int sign, int type, int dict_choice, int match_choice); // hierarchy test
void clearattributes(); // free and reset the rows in use, drop the lookup table
void initattributes();  // reset every row without freeing
