// class_a/prst_generic/CPrstGenericDBSession.h
#pragma once
#include "class_a/oodb_persistence/CPrstDBSession.h"

#include <cstdint>
#include <string>

namespace qel {

class CPrstContext;

/// The session of a generic set-up: the session base plus the persistence context the generic
/// classes were set up with (not owned), which the set-up's proxies and object factory read.
/// Like every session it belongs to the thread of its set-up; the statements its proxies
/// prepare are prepared on that set-up's connection and go with it.
class CPrstGenericDBSession : public CPrstDBSession {
public:
    CPrstGenericDBSession(std::string databasePath, CPrstController* controller,
                          CPrstContext* context, int32_t kind, int32_t prepareMode);
    ~CPrstGenericDBSession() override;

    CPrstContext* context() const { return _context; }
    void setContext(CPrstContext* context) { _context = context; }

private:
    CPrstContext* _context;
};

} // namespace qel
