// class_a/standard/CDirEnt.cpp
#include "class_a/standard/CDirEnt.h"

namespace qel {

CDirEnt::CDirEnt(const std::string& path, const std::string& name, bool isDirectory)
    : _path(path), _name(name), _isDirectory(isDirectory) {}

CDirEnt::~CDirEnt() = default;

} // namespace qel
