// Checker of the text store's invariants.
