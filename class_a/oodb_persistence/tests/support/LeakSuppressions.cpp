// class_a/oodb_persistence/tests/support/LeakSuppressions.cpp
// The embedded database engine that the Firebird tests load keeps some of its allocations
// until the process ends; the leak check of the sanitizer build is not about them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\nleak:libEngine12.so\nleak:libfbintl.so\n";
}
