// class_a/exp_eval/CSyntaxTreeProxy.h
#pragma once
#include "class_a/exp_eval/CNodeBase.h"
#include "class_a/exp_eval/CNodeBaseFactory.h"
#include "class_a/exp_eval/CToken.h"

#include <list>
#include <map>

namespace qel {

class CMultiVariant;

using CNodeBasePtr =
    CGeneralPtr<CNodeBase, CSTOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>;

/// The parsed form of one text: its numbered roots (0 is the root built last), the postfix
/// tokens they came from and the factory whose stack lists them. Copies share the nodes.
class CSyntaxTreeProxy {
public:
    CSyntaxTreeProxy() = default;
    /// Numbers the factory's stacked nodes from the top down and takes ownership of them.
    CSyntaxTreeProxy(const CNodeBaseFactoryPtr& factory, const std::list<CToken>& tokens);
    CSyntaxTreeProxy(const CSyntaxTreeProxy& other) = default;
    CSyntaxTreeProxy& operator=(const CSyntaxTreeProxy& other);
    virtual ~CSyntaxTreeProxy() = default;

    int count() const { return static_cast<int>(_roots.size()); }
    /// An absent index throws "Unable to find parse element with index %1.".
    CNodeBasePtr find(int index) const { return _find(index); }
    /// The values of the roots, root 0 first.
    void results(CMultiVariant& out) const;
    const std::list<CToken>& tokens() const { return _tokens; }

    /// Both token sequences have the same length and are pairwise equal.
    bool operator==(const CSyntaxTreeProxy& other) const;
    bool operator!=(const CSyntaxTreeProxy& other) const { return !(*this == other); }

private:
    CNodeBasePtr _find(int index) const;

    std::map<int, CNodeBasePtr> _roots;
    std::list<CToken> _tokens;
    CNodeBaseFactoryPtr _factory;
};

using CSyntaxTreeProxyPtr =
    CGeneralPtr<CSyntaxTreeProxy, CSTOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>;

} // namespace qel
