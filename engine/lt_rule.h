// Running lexical transformation rules: RXTRANSF selects a rule, the edit operation
// resumelx runs it over the lexicon, or resumes it after an interruption.
#pragma once

constexpr int LTPROGRESS = 100; // results between progress notes

void inittrans(int rule_number); // select a rule, forgetting any run in progress
void exectrans();                // run the selected rule, or resume its run
