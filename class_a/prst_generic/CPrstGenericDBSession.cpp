// class_a/prst_generic/CPrstGenericDBSession.cpp
#include "class_a/prst_generic/CPrstGenericDBSession.h"

#include <utility>

namespace qel {

CPrstGenericDBSession::CPrstGenericDBSession(std::string databasePath,
                                             CPrstController* controller, CPrstContext* context,
                                             int32_t kind, int32_t prepareMode)
    : CPrstDBSession(std::move(databasePath), controller, kind, prepareMode), _context(context) {}

CPrstGenericDBSession::~CPrstGenericDBSession() = default;

} // namespace qel
