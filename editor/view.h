// VIEW: the settings and listing pages, shown as a record through a built-in
// template in corefile 19 (view type 7). Page 0 edits the function keys, the
// string buffers and four settings; pages 1 and 2 list corefiles and engine files.
#pragma once

constexpr int VIEWCORE = 19;     // the corefile that shows the pages
constexpr int NPAGES = 3;        // pages 0 to 2
constexpr int NENGINEFILES = 12; // engine file names listed on page 2

extern const char view0templ[];            // page 0's template
extern const char *const view1templ;       // page 1's template
extern const char view2templ[];            // page 2's template
extern const char view0string[];           // page 0's fields: type letter and qualifier each
extern const int vfileindex[NENGINEFILES]; // the engine file kinds listed on page 2
extern int savecore;                       // the corefile to return to
extern int layoutswitch;                   // page 0's layout switch, 0 to 2

void view();      // VIEW: show page param[1]
void viewterm();  // return on page 0: take the edited settings back, then command mode
void resetcore(); // leave the page: empty corefile 19, back to the remembered corefile
