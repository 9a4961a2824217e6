// A shared library that loads but is no mod: it exports neither entry point.
extern "C" int lanternwick_not_a_mod() {
    return 0;
}
