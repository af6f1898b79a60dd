// class_a/standard/tests/support/DatabaseTemplate.h
#pragma once
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace qel::test {

#ifdef QEL_TEST_DB_TEMPLATES
inline const char* const kDatabaseTemplates = QEL_TEST_DB_TEMPLATES;
inline const char* const kDatabaseTemplateInputs[] = {QEL_DB_PLUGIN, QEL_FRAMEWORK_LIBRARY,
                                                      QEL_FB_ENGINE, QEL_ISQL};
#else
inline const char* const kDatabaseTemplates = nullptr;
inline const char* const kDatabaseTemplateInputs[] = {""};
#endif

inline uint64_t templateHash(uint64_t hash, const std::string& bytes) {
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return (hash ^ 0xff) * 1099511628211ull;
}

inline std::string templateHex(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

/// The build of what makes a database (plug-in, framework, engine, isql): each file's size,
/// time and inode, which every rebuild or upgrade changes.
inline std::string templateStamp() {
    uint64_t hash = 14695981039346656037ull;
    for (const char* input : kDatabaseTemplateInputs) {
        struct stat info {};
        if (::stat(input, &info) != 0)
            ADD_FAILURE() << "cannot read " << input;
        hash = templateHash(hash, std::string(input) + "|" + std::to_string(info.st_size) + "|" +
                                      std::to_string(info.st_mtim.tv_sec) + "." +
                                      std::to_string(info.st_mtim.tv_nsec) + "|" +
                                      std::to_string(info.st_ino));
    }
    return templateHex(hash);
}

/// Copies a database file to `file` (mode 0600, owned by this process's user), made once per
/// build and recipe: `make` makes it in an empty folder and returns its path, or "" with
/// `failure` set. `recipe` holds everything else that decides the file's contents (the
/// scripts' texts). A closed database copied is the same database; made databases are kept in
/// the build tree, put in place under a temporary name so that parallel test programs never
/// read half a file, and those of older builds are removed when a new build makes its first.
/// Without a build folder for them, each call makes its own. Returns "" or the failure.
inline std::string copyDatabaseTemplate(
    const std::string& recipe,
    const std::function<std::string(const TemporaryFolder&, std::string& failure)>& make,
    const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string folder;
    std::string kept;
    if (kDatabaseTemplates != nullptr) {
        folder = std::string(kDatabaseTemplates) + "/" + templateStamp();
        kept = folder + "/" + templateHex(templateHash(14695981039346656037ull, recipe)) + ".fdb";
        // One that a newer build's first template removed, or that cannot be read, is made.
        if (fs::exists(kept, error)) {
            if (fs::copy_file(kept, file, error))
                return ::chmod(file.c_str(), 0600) == 0 ? "" : "cannot set the mode of " + file;
            if (error != std::errc::file_exists)
                fs::remove(file, error);
        }
    }
    const TemporaryFolder scratch("qel-db-template");
    std::string failure;
    const std::string source = make(scratch, failure);
    if (source.empty())
        return failure.empty() ? "cannot make the database" : failure;
    if (!kept.empty()) {
        const fs::path base(kDatabaseTemplates);
        fs::create_directories(base, error);
        if (fs::create_directory(folder, error))
            for (const auto& other : fs::directory_iterator(base, error))
                if (other.path() != fs::path(folder))
                    fs::remove_all(other.path(), error);
        std::string draft = kept + ".XXXXXX";
        const int descriptor = ::mkstemp(draft.data());
        if (descriptor >= 0) {
            ::close(descriptor);
            if (fs::copy_file(source, draft, fs::copy_options::overwrite_existing, error))
                fs::rename(draft, kept, error);
            fs::remove(draft, error);
        }
    }
    if (!fs::copy_file(source, file, error))
        return "cannot copy " + source + " to " + file + ": " + error.message();
    return ::chmod(file.c_str(), 0600) == 0 ? "" : "cannot set the mode of " + file;
}

} // namespace qel::test
