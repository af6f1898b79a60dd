// class_a/exp_eval/CSyntaxTreeProxy.cpp
#include "class_a/exp_eval/CSyntaxTreeProxy.h"

#include "class_a/exp_eval/CMultiVariant.h"

namespace qel {

CSyntaxTreeProxy::CSyntaxTreeProxy(const CNodeBaseFactoryPtr& factory,
                                   const std::list<CToken>& tokens)
    : _tokens(tokens), _factory(factory) {
    // Without a factory there are no roots, yet the tokens are kept, so the object still compares
    // by them.
    if (!_factory.isValid())
        return;
    const CParseStack& stack = _factory.get()->stack();
    int index = 0;
    // The top of the stack is its back, hence the reverse walk: nodes pushed as A, B, C become
    // roots 2, 1, 0.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it, ++index)
        _roots[index] = CNodeBasePtr(*it);
}

CSyntaxTreeProxy& CSyntaxTreeProxy::operator=(const CSyntaxTreeProxy& other) {
    // Copying first means a throwing copy leaves this object unchanged and self-assignment works.
    // The old roots go with the local copy at the end.
    CSyntaxTreeProxy copy(other);
    _roots.swap(copy._roots);
    _tokens.swap(copy._tokens);
    _factory = copy._factory;
    return *this;
}

void CSyntaxTreeProxy::results(CMultiVariant& out) const {
    if (!_factory.isValid()) {
        out.clear();
        return;
    }
    // The values come through the factory, not from _roots, so the factory has to be kept along
    // with the nodes.
    _factory.get()->results(out);
}

bool CSyntaxTreeProxy::operator==(const CSyntaxTreeProxy& other) const {
    // Equal lengths let the loop test only the end of the first list.
    if (_tokens.size() != other._tokens.size())
        return false;
    for (auto a = _tokens.begin(), b = other._tokens.begin(); a != _tokens.end(); ++a, ++b) {
        if (*a != *b)
            return false;
    }
    return true;
}

CNodeBasePtr CSyntaxTreeProxy::_find(int index) const {
    const auto it = _roots.find(index);
    // The published error catalogue gives this method text.
    if (it == _roots.end())
        QEL_THROW(CException, "CExpEval::_find",
                  CMessage("Unable to find parse element with index %1.") << static_cast<int32_t>(index),
                  CMessage("Element does not exist."));
    return it->second;
}

} // namespace qel
