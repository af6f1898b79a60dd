// bench/ExpressionBench.cpp
// Parse and evaluation rates of typical option expressions: compiling a text into its tree,
// running a compiled tree, and assigning plus evaluating an expression value.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/exp_eval/CMultiVariant.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Sample {
    const char* name;
    const char* text;
};
// What option values and stored queries typically hold.
const Sample kSamples[] = {
    {"literal address", "192.168.0.1"},
    {"arithmetic", "[3600 * 24 + 1800 / 2 - 60]"},
    {"conditional", "[5 > 3 && 'lan' != 'wan' ? 86400 : 3600]"},
    {"mapped address", "[$IP.MAP('10.0.0.1')]"},
    {"text functions", "[$LEFT($UCASE('host-name-01'), 4) + $STR(42)]"},
    {"match and choose", "[$IF($MATCH($STR(10.1.2.3), '10.*'), 'inside', 'outside')]"},
    {"list of values", "[1, 2, 3, 'a', 'b', 'c', 10.0.0.1, '01-02-03']"},
};

// Times compile() alone: the evaluator is built once outside the loop, and the text goes in as it
// stands, without the quotes that BM_Execute adds to literal text. The benchmark's argument is an
// index into kSamples.
void BM_Compile(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    qel::CExpEval evaluator(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator.compile(sample.text));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(sample.name);
}
// DenseRange includes both ends, hence the minus 1: seven samples give the arguments 0 to 6, and a
// sample added to the array needs no change here.
BENCHMARK(BM_Compile)->DenseRange(0, std::size(kSamples) - 1);

void BM_Execute(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    qel::CExpEval evaluator(nullptr);
    const std::string text = qel::CExpression::isLiteralText(sample.text)
                                 ? std::string("'") + sample.text + "'"
                                 : sample.text;
    // Compiled before the loop, so that the timing leaves out parsing; one results object then
    // serves every iteration.
    const qel::CSyntaxTreeProxyPtr tree = evaluator.compile(text);
    qel::CMultiVariant results;
    for (auto _ : state) {
        evaluator.execute(results, tree);
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(sample.name);
}
BENCHMARK(BM_Execute)->DenseRange(0, std::size(kSamples) - 1);

void BM_AssignAndEvaluate(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    qel::CExpEval evaluator(nullptr);
    qel::CExpression expression(&evaluator);
    for (auto _ : state) {
        // Each pass builds a std::string from the text before assigning it, so the measured time
        // includes that copy as well as the evaluation.
        expression = std::string(sample.text);
        benchmark::DoNotOptimize(*expression);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(sample.name);
}
BENCHMARK(BM_AssignAndEvaluate)->DenseRange(0, std::size(kSamples) - 1);

} // namespace

BENCHMARK_MAIN();
