// class_a/oodb_persistence/CPrstMetaAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstProxyArgs.h"
#include "class_a/oodb_persistence/CPrstTableSeqNr.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

class CIPrstAbstractFactory;
class CPrstAbstractFactory;
class CPrstController;
class CPrstDBSession;

/// One persistence set-up: it makes the set-up's sessions and owns what they share, the
/// controller, the prototype registry and the table sequence counter. The derived meta
/// factories of the initializers make their own session and registry kinds. Everything but
/// the counter (locked for each call) belongs to one thread.
class CPrstMetaAbstractFactory {
public:
    using ClassNames = std::deque<std::string>;

    /// Makes the controller of the master controller and registers with it.
    explicit CPrstMetaAbstractFactory(CMasterController* master);
    /// Takes the controller over and registers with it.
    explicit CPrstMetaAbstractFactory(std::unique_ptr<CPrstController> controller);
    CPrstMetaAbstractFactory(const CPrstMetaAbstractFactory&) = delete;
    CPrstMetaAbstractFactory& operator=(const CPrstMetaAbstractFactory&) = delete;
    /// A registry not released yet is released here (the root session must still live), then
    /// the controller goes.
    virtual ~CPrstMetaAbstractFactory();

    /// A new session (the caller's) that shares the source's registry and notification mode;
    /// its proxy cache, class list and abbreviations start empty.
    virtual std::unique_ptr<CPrstDBSession> deriveSession(CPrstDBSession* source);
    /// A new session on the database path (the source's, else the master controller's) with
    /// this controller, kind 6 and prepare mode 512.
    virtual std::unique_ptr<CPrstDBSession> createSession(CPrstDBSession* source = nullptr);
    /// The source session's database path, or the controller's master's without a source: a
    /// session made for each object takes it without the master's lock.
    static std::string pathOf(const CPrstDBSession* source, CPrstController* controller);

    CPrstController* controller() const { return _controller.get(); }
    CIPrstAbstractFactory* abstractFactory() const { return _abstractFactory.get(); }
    const CPrstTableSeqNrPtr& tableSeqNr() const { return _tableSeqNr; }

    /// The set-up's registry, made and built on the first call: the root session becomes the
    /// controller's own session and gets the registry, whose proxies are numbered from the
    /// counter. Later calls return the first registry.
    CIPrstAbstractFactory* createAbstractFactory(const std::vector<CPrstProxyArgs>& arguments,
                                                 const ClassNames& classes, int32_t deferredOpening,
                                                 CPrstDBSession* root);
    /// Asks the registry to drop its object prototypes, then deletes it.
    void releaseAbstractFactory();

protected:
    /// The registry of the derived kind.
    virtual std::unique_ptr<CPrstAbstractFactory>
    _makeAbstractFactory(const std::vector<CPrstProxyArgs>& arguments, const ClassNames& classes,
                         int32_t deferredOpening, CPrstDBSession* root) = 0;

private:
    std::unique_ptr<CIPrstAbstractFactory> _abstractFactory;
    std::unique_ptr<CPrstController> _controller;
    CPrstTableSeqNrPtr _tableSeqNr;
};

} // namespace qel
