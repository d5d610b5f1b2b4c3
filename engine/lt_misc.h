// Right-hand sides of lexical transformations: the result written for a sequence of
// patterns whose records have been chosen.
#pragma once

struct LTRULE;
struct treenode;

constexpr int LTMORPHLEN = 100; // a bracketed morphology expression: 99 characters
constexpr int LTEXCLUDE = 20;   // attributes one field-3 reference can leave out

// Write the result of rule's right-hand side for the patterns from node on into
// lt_result, evaluating morphology expressions in mode morph_state (1 rules, 2 in-lexicon
// transformations): 1 on success, 0 after an error.
int lt_apply_rule(const LTRULE *ruleptr, treenode *node, int morph_state);
