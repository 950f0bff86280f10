// The entry of a link check: a program that holds every object of one library (linked whole) and what
// that library links, so that a call into a library it does not link fails the build. It is never run.
int main() {
    return 0;
}
