// Tab stops, the tab key and the tab ruler.
#pragma once
#include <array>
#include "ops.h"

constexpr int NTABS = 145; // columns 0 to 144 carry a stop flag

extern std::array<char, NTABS> tabs; // 1 where a column holds a tab stop

int tabcol(int column);             // 1 when the column is a tab stop
void prtabs();                      // send the tab ruler
int rulertext(char *buf, int size); // the ruler's characters into buf; returns their number
