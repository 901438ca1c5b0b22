// The program: the Qt platform, Form1 and the event loop.
int main() { return 0; }
