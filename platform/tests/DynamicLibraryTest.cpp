// platform/tests/DynamicLibraryTest.cpp
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qel::platform;

namespace {

TEST(DynamicLibrary, OpensResolvesAndCloses) {
    std::string error = "stale";
    void* library = openLibrary("libm.so.6", error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(error, "");
    auto cosine = reinterpret_cast<double (*)(double)>(librarySymbol(library, "cos", error));
    ASSERT_NE(cosine, nullptr) << error;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(librarySymbol(library, "no_such_symbol_here", error), nullptr);
    EXPECT_NE(error.find("no_such_symbol_here"), std::string::npos) << error;
    // The loader's own answer for the symbol's file is the oracle.
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(cosine), &info), 0);
    EXPECT_EQ(libraryPath(library), info.dli_fname);
    EXPECT_EQ(closeLibrary(library, error), 0) << error;
}

TEST(DynamicLibrary, ReportsFilesThatAreNoLibraries) {
    std::string dir = (fs::temp_directory_path() / "qel-dl-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string text = dir + "/text.so";
    std::ofstream(text) << "plain text\n";
    std::string error;
    EXPECT_EQ(openLibrary(text, error), nullptr);
    EXPECT_NE(error.find(text), std::string::npos) << error;
    EXPECT_EQ(openLibrary(dir + "/absent.so", error), nullptr);
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

TEST(DynamicLibrary, NullHandlesFailWithoutCrashing) {
    std::string error;
    EXPECT_EQ(librarySymbol(nullptr, "cos", error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(closeLibrary(nullptr, error), -1);
    EXPECT_EQ(libraryPath(nullptr), "");
}

TEST(ExecutablePath, IsTheRunningProgram) {
    const std::string path = executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(fs::path(path).filename(), "platform_tests");
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

} // namespace
