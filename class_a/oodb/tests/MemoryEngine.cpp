// class_a/oodb/tests/MemoryEngine.cpp
#include "class_a/oodb/tests/MemoryEngine.h"

namespace qel::test {

namespace {

class MemoryRegistry : public CDBAbstractFactory {
public:
    CDBFactoryEntry* entry(uint32_t index) override {
        const auto it = _entries.find(index);
        return it == _entries.end() ? nullptr : it->second.get();
    }
    void setEntry(uint32_t index, CDBFactoryEntry* entry) override { _entries[index].reset(entry); }

private:
    std::map<uint32_t, std::unique_ptr<CDBFactoryEntry>> _entries;
};

/// An entry holding one factory; the factory argument is the engine.
class MemoryEntry : public CDBFactoryEntry {
public:
    using Maker = std::function<CDBProductFactory*(MemoryEngine*)>;
    explicit MemoryEntry(Maker maker) : _maker(std::move(maker)) {}
    void setArgument(intptr_t argument) override {
        _engine = reinterpret_cast<MemoryEngine*>(argument);
    }
    void init() override {
        _factory.reset(_maker(_engine));
        _engine->record("entry.init");
    }
    CDBProductFactory* productFactory() override { return _factory.get(); }

private:
    Maker _maker;
    MemoryEngine* _engine = nullptr;
    std::unique_ptr<CDBProductFactory> _factory;
};

template <class P>
P* product(MemoryEngine* engine, P* made) {
    if (engine->nullProducts) {
        delete made;
        return nullptr;
    }
    return made;
}

class AccessorFactory : public CDBAccessorFactory {
public:
    explicit AccessorFactory(MemoryEngine* e) : _e(e) {}
    CDBAccessorI* create() override { return product(_e, new MemoryAccessor(_e, name())); }

private:
    MemoryEngine* _e;
};

class DatabaseFactory : public CDBDatabaseProxyFactory {
public:
    explicit DatabaseFactory(MemoryEngine* e) : _e(e) {}
    CDBDatabaseProxyI* create() override { return product(_e, new MemoryDatabase(_e)); }

private:
    MemoryEngine* _e;
};

class TransMetaFactory : public CDBTransMetaFactory {
public:
    explicit TransMetaFactory(MemoryEngine* e) : _e(e) {}
    CDBTransactionFactory* create() override {
        return product(_e, new MemoryTransactionFactory(_e, tableProxy()));
    }

private:
    MemoryEngine* _e;
};

class FieldFactory : public CDBFieldFactory {
public:
    explicit FieldFactory(MemoryEngine* e) : _e(e) {}
    CDBFieldInterface* create() override {
        return product(_e, new MemoryField(_e, firstText(), secondText(), std::to_string(value())));
    }

private:
    MemoryEngine* _e;
};

class TableFactory : public CDBTableFactory {
public:
    explicit TableFactory(MemoryEngine* e) : _e(e) {}
    CDBTableInterface* create() override {
        return product(_e, new MemoryTable(_e, tableProxy(), firstMap(), secondMap()));
    }

private:
    MemoryEngine* _e;
};

class VisitorFactory : public CDBVisitorFactory {
public:
    explicit VisitorFactory(MemoryEngine* e) : _e(e) {}
    CDBTransactionVisitor* create(int32_t id) override {
        _e->record("visitor.create " + std::to_string(id));
        return product(_e, new MemoryVisitor(_e, id));
    }

private:
    MemoryEngine* _e;
};

class ErrorCodes : public CDBErrorCodeMap {};

class ErrorCodeFactory : public CDBErrorCodeMapFactory {
public:
    explicit ErrorCodeFactory(MemoryEngine* e) : _e(e) {}
    CDBErrorCodeMap* create() override { return product(_e, new ErrorCodes()); }

private:
    MemoryEngine* _e;
};

class TableNameFactory : public CDBTableNameFactory {
public:
    std::string* create() override { return new std::string(firstText() + "." + secondText()); }
};

class PrototypeFactory : public CDBResultPrototypeFactory {
public:
    PrototypeFactory(MemoryEngine* e, int** deaths) : _e(e), _deaths(deaths) {}
    CDBEnginePrototype* create() override {
        _e->record("prototype.create " + name());
        return product(_e, new MemoryPrototype(name(), session(), *_deaths, _e));
    }

private:
    MemoryEngine* _e;
    int** _deaths;
};

class Recoverer : public CDBRecoverer {};

class RecovererFactory : public CDBRecovererFactory {
public:
    CDBRecoverer* create() override { return new Recoverer(); }
};

class Evaluator : public CDBExpressionEvaluator {
public:
    Evaluator(intptr_t a, intptr_t b) : first(a), second(b) {}
    intptr_t first;
    intptr_t second;
};

class EvaluatorFactory : public CDBExprEvaluatorFactory {
public:
    CDBExpressionEvaluator* create() override { return new Evaluator(firstValue(), secondValue()); }
};

class StatementFactory : public CDBPrecompiledStmntFactory {
public:
    explicit StatementFactory(MemoryEngine* e) : _e(e) {}
    CDBPrecompiledStatement* create() override {
        return product(_e, new MemoryStatement(_e, cursorNumber(), fieldSetSelector()));
    }

private:
    MemoryEngine* _e;
};

class InternalFactory : public CDBInternalTransFactory {
public:
    explicit InternalFactory(MemoryEngine* e) : _e(e) {}
    CDBInternalTransaction* create() override {
        return product(_e, new MemoryInternalTransaction(_e));
    }

private:
    MemoryEngine* _e;
};

} // namespace

MemoryPrototype::~MemoryPrototype() {
    if (_deaths != nullptr)
        ++*_deaths;
    if (_engine != nullptr) {
        const bool named = session() != nullptr && session()->prototypes().count(name()) != 0;
        _engine->record("prototype.delete " + name() + (named ? " named" : ""));
    }
}

MemoryInstall::MemoryInstall(CDBAbstractFactoryFacade& facade, MemoryEngine& engine, int32_t kind)
    : descriptor(kind), _facade(facade) {
    using F = CDBAbstractFactoryFacade;
    facade.registerAbstractFactory(&descriptor, new MemoryRegistry(),
                                   reinterpret_cast<intptr_t>(&engine));
    int** deaths = &prototypeDeaths;
    const std::vector<std::pair<uint32_t, MemoryEntry::Maker>> makers = {
        {F::AccessorProduct, [](MemoryEngine* e) { return new AccessorFactory(e); }},
        {F::DatabaseProxyProduct, [](MemoryEngine* e) { return new DatabaseFactory(e); }},
        {F::TransactionFactoryProduct, [](MemoryEngine* e) { return new TransMetaFactory(e); }},
        {F::FieldProduct, [](MemoryEngine* e) { return new FieldFactory(e); }},
        {F::TableProduct, [](MemoryEngine* e) { return new TableFactory(e); }},
        {F::VisitorProduct, [](MemoryEngine* e) { return new VisitorFactory(e); }},
        {F::ErrorCodeMapProduct, [](MemoryEngine* e) { return new ErrorCodeFactory(e); }},
        {F::TableNameProduct, [](MemoryEngine*) { return new TableNameFactory(); }},
        {F::ResultPrototypeProduct,
         [deaths](MemoryEngine* e) { return new PrototypeFactory(e, deaths); }},
        {F::RecovererProduct, [](MemoryEngine*) { return new RecovererFactory(); }},
        {F::ExpressionEvaluatorProduct, [](MemoryEngine*) { return new EvaluatorFactory(); }},
        {F::PrecompiledStatementProduct, [](MemoryEngine* e) { return new StatementFactory(e); }},
        {F::InternalTransactionProduct, [](MemoryEngine* e) { return new InternalFactory(e); }},
    };
    for (const auto& [index, maker] : makers)
        facade.registerFactory(index, new MemoryEntry(maker));
}

MemoryInstall::~MemoryInstall() {
    try {
        _facade.deRegisterFactory();
    } catch (const CException&) {
        // A test deregistered already.
    }
}

} // namespace qel::test
