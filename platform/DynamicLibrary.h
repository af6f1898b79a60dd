// platform/DynamicLibrary.h
#pragma once
#include <string>

// Shared libraries loaded at run time and the path of the running program.
namespace qel::platform {

/// Loads a library by its path with every symbol bound at once and kept local to it. Null on
/// failure; error is then the loader's text (empty when it gives none).
void* openLibrary(const std::string& path, std::string& error);
/// Loads the library open at the descriptor (not by any name, so that what was checked is what
/// is loaded); the descriptor stays the caller's (a copy of it is kept until closeLibrary).
/// The error names the library by name.
void* openLibraryFrom(int fd, const std::string& name, std::string& error);
/// The address of an exported symbol, or null (error as above).
void* librarySymbol(void* library, const std::string& name, std::string& error);
/// 0, or -1 when the loader refuses (error as above).
int closeLibrary(void* library, std::string& error);
/// The path a loaded library was opened by (the name given, for one loaded from a
/// descriptor); empty when the loader cannot tell.
std::string libraryPath(void* library);

/// The full path of the running program's executable; empty when the system cannot tell.
std::string executablePath();

} // namespace qel::platform
