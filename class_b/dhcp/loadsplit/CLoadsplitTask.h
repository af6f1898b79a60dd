// class_b/dhcp/loadsplit/CLoadsplitTask.h
#pragma once
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_b/dhcp/loadsplit/CLoadsplitSet.h"

#include <string>

namespace qel {

class CMasterController;

/// The load balancers' task of one protocol family ("<context>-lbalancer"); it keeps the set of
/// the family's balancers, which the balancers share, so the set outlives the task.
class CLoadsplitTask : public CCommandQueueTask<CSTReactor> {
public:
    CLoadsplitTask(CMasterController* controller, const std::string& contextName);
    ~CLoadsplitTask() override;

    /// The family's balancers; each balancer keeps a copy.
    LoadsplitSetPtr balancers() const { return _set; }

protected:
    int _body() override;

private:
    void _log(const char* text);

    LoadsplitSetPtr _set;
};

} // namespace qel
