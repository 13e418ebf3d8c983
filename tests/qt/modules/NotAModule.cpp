// A shared library with no plugin metadata at all.
extern "C" int notAModuleAnswer() {
    return 42;
}
