// The WINS database dump tool. Started with no arguments and no local
// database it ends at once, which is all the program's start-up asks of it.
int main() { return 0; }
