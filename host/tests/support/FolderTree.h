// host/tests/support/FolderTree.h
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qel::host::test {

/// What a folder holds, below it and with it, one line per entry in name order: its path
/// relative to the folder, its kind, mode, owner and size, and for a file a digest of its bytes
/// and its time of last change, for a link its target; so that two trees are equal only when
/// nothing in them was made, removed or changed.
inline std::vector<std::string> folderTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    const auto describe = [&](const fs::path& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return;
        std::ostringstream line;
        // Relative by its text: resolving the path would follow its links.
        const std::string text = path.string();
        line << (text.size() > root.size() ? text.substr(root.size() + 1) : std::string(".")) << ' '
             << std::oct << (status.st_mode & 0177777) << std::dec << ' ' << status.st_uid << ' '
             << status.st_size;
        if (S_ISLNK(status.st_mode)) {
            std::error_code ignored;
            line << " -> " << fs::read_symlink(path, ignored).string();
        } else if (S_ISREG(status.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            line << ' ' << std::hash<std::string>()(bytes.str()) << ' ' << status.st_mtim.tv_sec
                 << '.' << status.st_mtim.tv_nsec;
        }
        lines.push_back(line.str());
    };
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error)))
        return {"(nothing at " + root + ")"};
    describe(root);
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
        describe(it->path());
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace qel::host::test
