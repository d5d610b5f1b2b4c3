// Start-up: argument checks, initialisation and the start-up keystrokes.
int main() { return 0; }
