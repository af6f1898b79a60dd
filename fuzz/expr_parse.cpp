// fuzz/expr_parse.cpp
// Feeds arbitrary text to the expression evaluator: the text is compiled and, when it parses,
// executed, both as it stands and as the value of an expression object. Refusals are
// CExceptions; anything else (a crash, a sanitizer report, another exception) is a finding.
// Functions that pause, print, reach the file system or read the clock are replaced by one that
// gives the unknown value, so that a run stays fast, touches nothing and gives the same texts
// each time; the cipher has a fixed key.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/standard/CException.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void inert(qel::CExpEval&, qel::CMultiVariant& results, qel::CMultiVariant&) {
    results.push_back(qel::CVariant());
}

qel::CExpEval& evaluator() {
    static qel::CExpEval* instance = [] {
        static qel::CExpEval e(nullptr);
        for (const char* name : {"USLEEP", "PRINT", "VALUE", "FILE.EXISTS", "DATE", "TIME",
                                 "DAY", "MONTH", "YEAR", "TIME.UTC"})
            e.registerFunction(name, inert);
        // The cipher functions refuse to run unkeyed; any key serves here.
        const unsigned char key[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        e.cipher().init(key, sizeof key);
        return &e;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::CExpEval& e = evaluator();
    try {
        const qel::CSyntaxTreeProxyPtr tree = e.compile(text);
        qel::CMultiVariant results;
        e.execute(results, tree);
        // A second run over the same nodes must give the same texts.
        qel::CMultiVariant again;
        e.execute(again, tree);
        if (again.toString() != results.toString())
            __builtin_trap();
    } catch (const qel::CException&) {
    }
    try {
        qel::CExpression expression(&e, text);
        *expression;
        (void)expression.postfix();
    } catch (const qel::CException&) {
    }
    return 0;
}
