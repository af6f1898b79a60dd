// class_a/prst_generic/CPrstGenericDBSession.cpp
#include "class_a/prst_generic/CPrstGenericDBSession.h"

namespace qel {

CPrstGenericDBSession::CPrstGenericDBSession(const std::string& databasePath,
                                             CPrstController* controller, CPrstContext* context,
                                             int32_t kind, int32_t prepareMode)
    : CPrstDBSession(databasePath, controller, kind, prepareMode), _context(context) {}

CPrstGenericDBSession::~CPrstGenericDBSession() = default;

} // namespace qel
