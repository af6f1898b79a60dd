// class_a/prst_generic/tests/CPrstGenericObjectAbstractFactoryBaseTest.cpp
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Base = CPrstGenericObjectAbstractFactoryBase;

// A factory that adds a map of its own after the generic one, as the DHCP factories do; its
// registering members note their runs, one of them virtual.
class FamilyFactory : public Base {
public:
    using Member = void (FamilyFactory::*)();
    using Map = std::map<std::string, Member>;

    explicit FamilyFactory(ClassNames names) : Base(nullptr, std::move(names), nullptr) {
        auto map = std::make_unique<Map>();
        (*map)["CPrstRule"] = &FamilyFactory::registerRule;
        (*map)["CPrstAddressPool"] = &FamilyFactory::registerAddressPool;
        _addFuncMap(std::make_unique<CFactoryFuncMap<Map, FamilyFactory>>(map.release(), this));
    }
    void registerRule() { runs.push_back("rule"); }
    virtual void registerAddressPool() { runs.push_back("pool"); }
    std::vector<std::string> runs;
};
class Family6Factory : public FamilyFactory {
public:
    using FamilyFactory::FamilyFactory;
    void registerAddressPool() override { runs.push_back("pool6"); }
};

// A map type that counts its destructions.
int mapsFreed = 0;
struct CountedMap : std::map<std::string, void (FamilyFactory::*)()> {
    ~CountedMap() { ++mapsFreed; }
};

void expectUnknown(Base& factory, const std::string& name) {
    const CException e = expectFailure<CPrstException<14>>(
        [&] { factory._callFunc(name); }, "Cannot find persistent object of type '" + name + "'.",
        "No such persistent object.");
    EXPECT_EQ(e.module(), "prst_generic");
    EXPECT_EQ(e.method(), "CPrstGenericObjectAbstractFactoryBase::_callFunc");
    EXPECT_EQ(e.severity(), CException::Error);
}

TEST(CPrstGenericObjectAbstractFactoryBaseMaps, RunTheMemberOfTheFirstMapThatHoldsTheName) {
    FamilyFactory factory({});
    EXPECT_EQ(factory.funcMapCount(), 2u) << "the generic map, then the factory's";
    EXPECT_TRUE(factory._callFunc("CPrstRule"));
    EXPECT_EQ(factory.runs, std::vector<std::string>{"rule"});
    for (const char* name : {"cprstrule", "CPrstRule ", "", "CPrstRul"})
        expectUnknown(factory, name);
    EXPECT_EQ(factory.runs.size(), 1u);
}

TEST(CPrstGenericObjectAbstractFactoryBaseMaps, RunAVirtualMemberOfTheFactorysOwnKind) {
    FamilyFactory four(Base::ClassNames{});
    Family6Factory six(Base::ClassNames{});
    four._callFunc("CPrstAddressPool");
    six._callFunc("CPrstAddressPool");
    EXPECT_EQ(four.runs, std::vector<std::string>{"pool"});
    EXPECT_EQ(six.runs, std::vector<std::string>{"pool6"});
}

TEST(CPrstGenericObjectAbstractFactoryBaseMaps, AnswerFalseForNamesTheyDoNotHoldAndFreeTheirMap) {
    FamilyFactory factory({});
    mapsFreed = 0;
    {
        auto* map = new CountedMap;
        (*map)["CPrstRule"] = &FamilyFactory::registerRule;
        Base::CFactoryFuncMap<CountedMap, FamilyFactory> funcs(map, &factory);
        EXPECT_FALSE(funcs.callFunc("CPrstPkt"));
        EXPECT_TRUE(factory.runs.empty());
        EXPECT_TRUE(funcs.callFunc("CPrstRule"));
    }
    EXPECT_EQ(mapsFreed, 1);
    Base::CFactoryFuncMap<CountedMap, FamilyFactory> none(nullptr, &factory);
    EXPECT_FALSE(none.callFunc("CPrstRule"));
}

TEST(CPrstGenericObjectAbstractFactoryBaseBuild, RegistersInListOrderAndStopsAtAnUnknownName) {
    FamilyFactory factory({"CPrstAddressPool", "CPrstNoSuch", "CPrstRule"});
    expectFailure<CPrstException<14>>([&] { factory.build(); },
                                      "Cannot find persistent object of type 'CPrstNoSuch'.",
                                      "No such persistent object.");
    EXPECT_EQ(factory.runs, std::vector<std::string>{"pool"});
    FamilyFactory empty({});
    EXPECT_TRUE(empty.build());
    EXPECT_TRUE(empty.runs.empty());
}

TEST(CPrstGenericObjectAbstractFactoryBaseClear, DropsEveryMapSoThatEveryNameFailsAfterwards) {
    FamilyFactory factory({"CPrstRule"});
    factory.build();
    factory.clear();
    EXPECT_EQ(factory.funcMapCount(), 0u);
    EXPECT_TRUE(factory.prototypes().empty());
    expectUnknown(factory, "CPrstRule");
    expectFailure<CPrstException<14>>([&] { factory.build(); },
                                      "Cannot find persistent object of type 'CPrstRule'.",
                                      "No such persistent object.");
    factory.clear();
    EXPECT_EQ(factory.runs.size(), 1u);
}

} // namespace
