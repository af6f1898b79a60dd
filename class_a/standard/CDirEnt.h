// class_a/standard/CDirEnt.h
#pragma once
#include <string>

namespace qel {

/// One entry of a directory listing: its full path, its name and whether it is a directory.
class CDirEnt {
public:
    CDirEnt() = default;
    CDirEnt(const std::string& path, const std::string& name, bool isDirectory);
    CDirEnt(const CDirEnt& other) = default;
    CDirEnt& operator=(const CDirEnt& other) = default;
    virtual ~CDirEnt();

    std::string path() const { return _path; }
    std::string name() const { return _name; }
    void setPath(const std::string& path) { _path = path; }
    void setName(const std::string& name) { _name = name; }
    bool isDirectory() const { return _isDirectory; }

    /// Entries compare by path alone, byte by byte.
    bool operator<(const CDirEnt& other) const { return _path < other._path; }
    bool operator==(const CDirEnt& other) const { return _path == other._path; }
    bool operator!=(const CDirEnt& other) const { return _path != other._path; }

private:
    std::string _path;
    std::string _name;
    bool _isDirectory = false;
};

} // namespace qel
