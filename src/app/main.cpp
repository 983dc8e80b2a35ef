// Entry point; the application object does the work.
int main(int, char**) { return 0; }
