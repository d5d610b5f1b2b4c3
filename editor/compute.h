// The calculator: EVALUATE on the command line and the edit operations that combine
// the number at the cursor with the register.
#pragma once

constexpr int FPRESULTLEN = 20; // characters of the register's shown text

extern char fpresult[FPRESULTLEN + 1]; // the register as last shown

void evaluate(); // EVALUATE: compute `mathstring` and show it on the command line
void compute0(); // operations 42 to 46: store, add, subtract, multiply, divide
void reginc();   // register + 1
void regclear(); // register = 0
void regdis();   // type the register's shown text at the cursor
void regshow();  // show the register; the procedure result is its integer part
