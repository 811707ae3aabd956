// The program's entry point (being assembled: start-up objects land with their modules).
int main() { return 0; }
