// class_a/prst_generic/tests/support/DomainKeyCases.h
#pragma once
// Domain-key texts that every secured record class reads alike: the generic records and the
// DHCP records share one reader. The rows name the stored domains "Lab" and "Branch", one
// named kQuotedDomain and one named after Branch's id (a name made of digits).
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qel::test {

inline constexpr const char* kQuotedDomain = "O'Neil \"x\"";

/// Keys that give a record exactly these member domains.
struct AcceptedDomainKeys {
    std::string keys;
    std::set<std::string> names;
};

/// The texts of lab's and branch's ids name the two domains by id.
inline std::vector<AcceptedDomainKeys> acceptedDomainKeys(const std::string& lab,
                                                          const std::string& branch) {
    const std::string quoted = kQuotedDomain;
    return {
        {"domains=Lab\n", {"Administrators", "Lab"}},
        {"domains=Lab, Branch,Lab,  Lab\n", {"Administrators", "Branch", "Lab"}},
        {"domains=Lab,Branch,\n", {"Administrators", "Branch", "Lab"}},
        {"domains=\n", {"Administrators"}},
        {"domains= \n", {"Administrators"}},
        {"domains=Administrators,0\n", {"Administrators"}},
        {"domains=" + quoted + "\n", {"Administrators", quoted}},
        // An id is read when no domain has that name; a name made of digits wins.
        {"domains=" + lab + "\n", {"Administrators", "Lab"}},
        {"domains=" + branch + "\n", {"Administrators", branch}},
        {"domains= " + lab + ",Branch\n", {"Administrators", "Branch", "Lab"}},
        // Blanks before a comma: the database compares names blank-padded, and an id's
        // number is read without them.
        {"domains=Lab ,Branch  ," + lab + " \n", {"Administrators", "Branch", "Lab"}},
        // One membership however often and however a domain is named.
        {"domains=Lab," + lab + "\n", {"Administrators", "Lab"}},
        {"domains=" + lab + ",Lab," + lab + "\n", {"Administrators", "Lab"}},
        {"domains=Lab\ndomains+=Branch," + quoted + "\n",
         {"Administrators", "Branch", "Lab", quoted}},
        {"domains=Lab\ndomains+=Lab\n", {"Administrators", "Lab"}},
        {"domains=Lab,Branch\ndomains-=" + lab + "\n", {"Administrators", "Branch"}},
        {"domains=Lab,Branch\ndomains-=Lab,Lab\n", {"Administrators", "Branch"}},
        {"domains=Lab,Branch\ndomains-=" + lab + ", Lab\n", {"Administrators", "Branch"}},
        {"domains=Lab\ndomains-=Administrators\n", {"Administrators", "Lab"}},
    };
}

/// Keys refused with "Domain '<item>' does not exist.".
struct RefusedDomainKeys {
    std::string keys;
    std::string item;
};

/// `lab` is Lab's id as text, `gone` the id of a domain that was stored and removed.
inline std::vector<RefusedDomainKeys> refusedDomainKeys(const std::string& lab,
                                                        const std::string& gone) {
    return {
        {"domains=Nowhere\n", "Nowhere"},
        {"domains=Lab,Nowhere,Branch\n", "Nowhere"},
        {"domains=Nowhere,Lab\n", "Nowhere"},
        {"domains=Lab,,Branch\n", ""},
        {"domains=Lab\ndomains+=Branch,Nowhere\n", "Nowhere"},
        {"domains=Lab\ndomains-=Nowhere\n", "Nowhere"},
        // Names are compared exactly.
        {"domains=lab\n", "lab"},
        {"domains=LAB\n", "LAB"},
        {"domains=Lab\"\n", "Lab\""},
        {"domains=Lab%\n", "Lab%"},
        {"domains=L_b\n", "L_b"},
        // Values that would change what a spliced statement does.
        {"domains=Lab' OR '1'='1\n", "Lab' OR '1'='1"},
        {"domains=Lab'; DELETE FROM qel_domain_id; --\n", "Lab'; DELETE FROM qel_domain_id; --"},
        {"domains=0 OR 1=1\n", "0 OR 1=1"},
        // Ids: decimal, unsigned, of a stored domain.
        {"domains=+" + lab + "\n", "+" + lab},
        {"domains=-" + lab + "\n", "-" + lab},
        {"domains=0x10\n", "0x10"},
        {"domains=99999\n", "99999"},
        {"domains=Lab," + gone + "\n", gone},
        {"domains=Lab\ndomains-=" + gone + "\n", gone},
        {"domains=2147483648\n", "2147483648"},
        {"domains=4294967296\n", "4294967296"},
        {"domains=99999999999999999999\n", "99999999999999999999"},
    };
}

/// Stores `count` domains "d0", "d1", ... through `store`; their names joined by "," and
/// into `names`.
inline std::string storeNumberedDomains(int count,
                                        const std::function<void(const std::string&)>& store,
                                        std::set<std::string>& names) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string name = "d" + std::to_string(i);
        store(name);
        list += (list.empty() ? "" : ",") + name;
        names.insert(name);
    }
    return list;
}

} // namespace qel::test
