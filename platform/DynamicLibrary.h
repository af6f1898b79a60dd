// platform/DynamicLibrary.h
#pragma once
#include <string>

// Shared libraries loaded at run time and the path of the running program.
namespace qel::platform {

/// Loads a library by its path with every symbol bound at once and kept local to it. Null on
/// failure; error is then the loader's text (empty when it gives none).
void* openLibrary(const std::string& path, std::string& error);
/// The address of an exported symbol, or null (error as above).
void* librarySymbol(void* library, const std::string& name, std::string& error);
/// 0, or -1 when the loader refuses (error as above).
int closeLibrary(void* library, std::string& error);
/// The path a loaded library was opened by; empty when the loader cannot tell.
std::string libraryPath(void* library);

/// The full path of the running program's executable; empty when the system cannot tell.
std::string executablePath();

} // namespace qel::platform
