// Runs the real editor in a pseudo-terminal and reads its screen.
