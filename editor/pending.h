// Services of modules that are not built yet. Each is declared here, with a stand-in
// in pending.cpp, until its module exists and takes its place.
#pragma once
#include <cstdint>

// math and pictures
void disgraph();
void dismath();

// engine commands of kinds not built yet
void vreadsem();
void vstoretree();
void vrestoretree();
void vtalk();

// tree storage: write the generated trees in a style (0 leaves, 1 full, 2 indented) to
// a destination (0 the corefile in view, 1 the driver)
void store(int style, int destination);
