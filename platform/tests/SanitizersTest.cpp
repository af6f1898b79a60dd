// platform/tests/SanitizersTest.cpp
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

#if defined(QEL_ASAN_BUILD)
constexpr bool kAsanBuild = true;
#else
constexpr bool kAsanBuild = false;
#endif
#if defined(QEL_TSAN_BUILD)
constexpr bool kTsanBuild = true;
#else
constexpr bool kTsanBuild = false;
#endif

struct SanitizerCase {
    const char* name;
    bool built;
    const char* runtimeSymbol;
};

// The oracle is the run-time library in the process, whichever compiler linked it (g++'s shared
// one, clang's static one, whose entry points the program exports).
TEST(Sanitizers, BuildMacrosMatchTheRuntimeInTheProcess) {
    const SanitizerCase cases[] = {
        {"address", kAsanBuild, "__asan_init"},
        {"thread", kTsanBuild, "__tsan_init"},
    };
    for (const auto& c : cases) {
        const bool loaded = ::dlsym(RTLD_DEFAULT, c.runtimeSymbol) != nullptr;
        EXPECT_EQ(c.built, loaded) << c.name << " sanitizer";
    }
}

} // namespace
