// Crashes on purpose: the test harness must see a crashing test program end at once with its
// exception code, not wait in a crash debugger.
int main() {
    // Both volatile: the compiler may neither drop the store nor turn it into a trap.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
