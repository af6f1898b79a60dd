// class_a/extended/CPlugin.cpp
#include "class_a/extended/CPlugin.h"

#include "class_a/standard/qel_text.h"

namespace qel {

CPlugin::~CPlugin() = default;

unsigned char CPlugin::runOrder() {
    return 0;
}

int CPlugin::run() {
    return 0;
}

void CPlugin::shutdown() {}

std::string CPlugin::name() {
    return "<unnamed>";
}

std::string CPlugin::interfaces() {
    return "CPlugin";
}

std::string CPlugin::requiredInterfaces() {
    return std::string();
}

bool CPlugin::implements(std::string name) {
    std::string list = interfaces();
    std::string item;
    while (qel_text::token(list, ',', item)) {
        qel_text::trimLeft(item, ' ');
        qel_text::trimRight(item, ' ');
        if (item == name)
            return true;
    }
    return false;
}

void CPlugin::setController(CMasterController* controller) {
    _controller = controller;
}

CMasterController* CPlugin::controller() {
    return _controller;
}

void CPlugin::setModule(void* module) {
    _module = module;
}

void* CPlugin::module() {
    return _module;
}

} // namespace qel
