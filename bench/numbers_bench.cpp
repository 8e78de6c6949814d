// The cost of the number services: FormatSingle against the library's shortest to_chars and
// against snprintf("%.7G"), over the values of a design sheet and over random bit patterns;
// one whole design with every sheet value; and the conversion of one typed line.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "console/number_reading.h"
#include "console/number_text.h"
#include "console/statement.h"
#include "design/helix_design.h"

namespace loopcalc {
namespace {

// Fixed inputs shared by the sheet values of Values() and by BM_WholeDesign, so both work on the
// same design.
DesignParameters ExampleParameters() {
    DesignParameters parameters;
    parameters.elbowAllowanceMm = 8.0F;
    parameters.centreFrequencyMHz = 137.5F;
    parameters.aspectRatio = 1.45F;
    parameters.meanPerimeterRatio = 1.07F;
    parameters.deviationPercent = 3.27F;
    return parameters;
}

// Every number that one design sheet prints.
std::vector<float> SheetValues(const DesignParameters& parameters) {
    DirectRunner runner;
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    const float allowance = parameters.elbowAllowanceMm;
    // Four values that belong to no loop come first. Each of the two loops below then adds 6
    // lengths in two units and 9 further values, so the sheet has 4 + 2 x 21 = 46 values.
    std::vector<float> values{design.wavelengthMm, InchValue(design.wavelengthMm), allowance,
                              JointAllowanceMm(allowance)};
    // The braced list holds its elements until the range-for ends, so the reference stays valid
    // throughout the body.
    for (const LoopDimensions& loop : {design.smallLoop, design.largeLoop}) {
        for (const float millimetres : {loop.diameterMm, loop.heightMm, loop.helixLengthMm,
                                        loop.perimeterMm, loop.formedRadiusMm, loop.endLiftMm}) {
            values.push_back(millimetres);
            values.push_back(InchValue(millimetres));
        }
        // These go in as they are, without InchValue: the ratios have no unit, and the cuts have a
        // function for each unit.
        values.insert(values.end(),
                      {loop.perimeterRatio, DiameterToWavelengthRatio(design, loop),
                       HeightToWavelengthRatio(design, loop), DiameterCutMm(loop, allowance),
                       DiameterCutInches(loop, allowance), HalfDiameterCutMm(loop, allowance),
                       HalfDiameterCutInches(loop, allowance), HelixCutMm(loop, allowance),
                       HelixCutInches(loop, allowance)});
    }
    return values;
}

// The seed is fixed and std::mt19937 gives the same sequence on every platform, so runs can be
// compared with each other.
std::vector<float> RandomBitPatterns() {
    std::mt19937 generator(20240601);
    std::vector<float> values(4096);
    for (float& value : values) {
        // Reinterpreting 32 random bits spreads the values over the whole exponent range, both
        // signs included. One pattern in 256 has an exponent of all ones, so about 16 of the 4096
        // values can be expected to be infinities or NaNs. The cast is needed because the
        // generator's result type may be wider than 32 bits, and bit_cast demands equal sizes.
        value = std::bit_cast<float>(static_cast<std::uint32_t>(generator()));
    }
    return values;
}

// Both sets are built on the first call, whichever one is asked for, and kept until the program
// ends. Set 0 is the sheet and any other number gives the random patterns.
const std::vector<float>& Values(std::int64_t set) {
    static const std::vector<float> sheet = SheetValues(ExampleParameters());
    static const std::vector<float> random = RandomBitPatterns();
    return set == 0 ? sheet : random;
}

// Reads the same argument as Values(), with the same meaning of 0, so the label must change
// together with that choice.
void SetLabel(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "design sheet values" : "random bit patterns");
}

// One value per iteration, so the time per iteration is the time per value.
void BM_FormatSingle(benchmark::State& state) {
    // Fetched ahead of the timed loop, which keeps the building of the sets out of the
    // measurement.
    const std::vector<float>& values = Values(state.range(0));
    std::size_t next = 0;
    for (auto _ : state) {
        NumberText text = FormatSingle(values[next]);
        benchmark::DoNotOptimize(text);
        // Wraps by comparison, so index 45 of the 46 sheet values is followed by 0. A division by
        // a size known only at run time would weigh on so short a measurement.
        next = next + 1 == values.size() ? 0 : next + 1;
    }
    SetLabel(state);
}

void BM_ToCharsShortest(benchmark::State& state) {
    const std::vector<float>& values = Values(state.range(0));
    std::size_t next = 0;
    char text[32];
    for (auto _ : state) {
        // Without a format or precision, to_chars writes the fewest digits that read back as the
        // same float. It adds no terminating null; the longest such text, as for -1.17549435e-38,
        // is 15 characters and fits the buffer.
        const std::to_chars_result result = std::to_chars(text, text + sizeof text, values[next]);
        benchmark::DoNotOptimize(result.ptr);
        // Makes the compiler treat the buffer as read, so the writes to it cannot be dropped as
        // dead stores.
        benchmark::ClobberMemory();
        next = next + 1 == values.size() ? 0 : next + 1;
    }
    SetLabel(state);
}

void BM_SnprintfSevenG(benchmark::State& state) {
    const std::vector<float>& values = Values(state.range(0));
    std::size_t next = 0;
    char text[32];
    for (auto _ : state) {
        const int length =
            std::snprintf(text, sizeof text, "%.7G", static_cast<double>(values[next]));
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
        next = next + 1 == values.size() ? 0 : next + 1;
    }
    SetLabel(state);
}

// The arguments are the set numbers of Values(): each formatter runs once over the sheet and once
// over the random patterns.
BENCHMARK(BM_FormatSingle)->Arg(0)->Arg(1);
BENCHMARK(BM_ToCharsShortest)->Arg(0)->Arg(1);
BENCHMARK(BM_SnprintfSevenG)->Arg(0)->Arg(1);

// Times the design computation together with the unit conversions and the growth of the vector; no
// number is turned into text here.
void BM_WholeDesign(benchmark::State& state) {
    const DesignParameters parameters = ExampleParameters();
    for (auto _ : state) {
        std::vector<float> values = SheetValues(parameters);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_WholeDesign);

void BM_ReadNumber(benchmark::State& state) {
    // Besides plain decimals and integers, the lines have a leading space, an exponent and a
    // fraction without its leading zero.
    constexpr std::string_view kLines[] = {"145.9", "1.45", "1.07",   "3.27",
                                           "15",    "8",    " 2.5E3", "-.5"};
    std::size_t next = 0;
    for (auto _ : state) {
        NumberReading reading = ReadNumber(kLines[next]);
        benchmark::DoNotOptimize(reading);
        // The lines take turns, so the reported time is an average over the eight. The divisor is
        // a compile-time constant, which keeps the remainder cheap.
        next = (next + 1) % std::size(kLines);
    }
}
BENCHMARK(BM_ReadNumber);

}  // namespace
}  // namespace loopcalc

BENCHMARK_MAIN();
