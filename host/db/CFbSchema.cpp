// host/db/CFbSchema.cpp
#include "host/db/CFbSchema.h"

#include "class_a/prst_generic/CPrstSchemas.h"

#include <algorithm>

namespace qel::host {

const std::vector<CFbSchema::Script>& CFbSchema::all() {
    static const std::vector<Script> all = [] {
        std::vector<Script> s = scripts();
        s.emplace_back("10_tables.sql", CPrstSchemas::ddl());
        std::sort(s.begin(), s.end());
        return s;
    }();
    return all;
}

const CFbSchema::Script& CFbSchema::upgrade() {
    static const Script script = [] {
        std::string text = "SET TERM ^ ;\n";
        const std::vector<std::string> once{""};
        for (const CPrstTableSchema& t : CPrstSchemas::tables())
            for (const std::string& family : t.perFamily() ? CPrstSchemas::families() : once)
                for (const CPrstTableSchema::Index& index : t.indexes()) {
                    if (!index.unique)
                        continue;
                    const std::string table = t.name(family);
                    const std::string name = table + "_" + index.suffix;
                    text += "EXECUTE BLOCK AS BEGIN\n"
                            "  IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                            "UPPER('" + table + "')) AND NOT EXISTS (SELECT 1 FROM RDB$INDICES "
                            "WHERE RDB$INDEX_NAME = UPPER('" + name + "'))) THEN\n"
                            "    EXECUTE STATEMENT 'CREATE UNIQUE INDEX " + name + " ON " +
                            table + " (" + index.columns + ")';\n"
                            "END^\n";
                }
        return Script("20_unique_indexes.sql", text + "SET TERM ; ^\n");
    }();
    return script;
}

} // namespace qel::host
