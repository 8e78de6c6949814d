/*
 * Cuts a frequency sweep into contiguous parts, writes a deck for each, hands the decks to the
 * engine as one batch and merges the outputs into a single result. SimulateSweep drives the chain,
 * and SweepPartCount repeats its split so that the two agree. Order carries the meaning: a part,
 * its deck and its output share an index.
 */
#include "simulation/sweep_parts.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

namespace loopcalc {

std::vector<SweepPart> SplitSweep(const FrequencySweep& sweep, int parts) {
    // Integer division rounds down, so 41 points allow 41 / 3 = 13 parts even if 15 are asked for.
    // The inner max keeps the upper bound at 1 when parts is 0 or negative, since clamp needs its
    // bounds in order.
    const int count = std::clamp(sweep.points / kFewestPartPoints, 1, std::max(parts, 1));
    std::vector<SweepPart> split;
    int first = 0;
    for (int part = 0; part < count; ++part) {
        // The remainder goes one point each to the first parts: 41 in 4 gives 11, 10, 10, 10.
        const int points = sweep.points / count + (part < sweep.points % count ? 1 : 0);
        split.push_back(
            {first, {sweep.FrequencyMHz(first), sweep.FrequencyMHz(first + points - 1), points}});
        first += points;
    }
    return split;
}

std::vector<std::string> PartDecks(const NecModel& model, const std::vector<SweepPart>& parts) {
    if (parts.size() == 1) {
        return {DeckText(model)};
    }
    std::vector<std::string> decks;
    NecModel part = model;
    for (const SweepPart& each : parts) {
        part.sweep = each.sweep;
        decks.push_back(DeckText(part));
    }
    return decks;
}

std::variant<NecOutput, OutputProblem> JoinedOutput(const std::vector<std::string>& outputs) {
    // Reading a part's output takes about as long as nec2c takes for a frequency: the parts
    // are read side by side too.
    std::vector<std::future<std::variant<NecOutput, OutputProblem>>> reads;
    for (const std::string& output : outputs) {
        // Holds the text by reference, so outputs must stay alive until the read is done.
        const auto read = [&output] { return ReadNecOutput(output); };
        try {
            reads.push_back(std::async(std::launch::async, read));
        } catch (const std::system_error&) {
            // No room for another thread (a process limit): this one reads it.
            reads.push_back(std::async(std::launch::deferred, read));
        }
    }
    NecOutput joined;
    std::optional<OutputProblem> firstProblem;
    // Collected by index, not by finishing time, so frequencies stay in sweep order and the
    // problem kept is that of the lowest part.
    for (std::size_t index = 0; index < reads.size(); ++index) {
        auto read = reads[index].get();
        if (auto* problem = std::get_if<OutputProblem>(&read)) {
            if (!firstProblem) {
                firstProblem = std::move(*problem);
                if (outputs.size() > 1) {
                    firstProblem->reason = "part " + std::to_string(index + 1) + " of " +
                                           std::to_string(outputs.size()) + ": " +
                                           firstProblem->reason;
                }
            }
            continue;
        }
        NecOutput& part = std::get<NecOutput>(read);
        // Every part describes the same aerial, so one segment table stands for all.
        if (index == 0) {
            joined.segments = std::move(part.segments);
        }
        std::move(part.frequencies.begin(), part.frequencies.end(),
                  std::back_inserter(joined.frequencies));
    }
    if (firstProblem) {
        return std::move(*firstProblem);
    }
    return joined;
}

int SweepPartCount(const FrequencySweep& sweep, const NecEngine& engine, int jobs) {
    return static_cast<int>(SplitSweep(sweep, engine.RunsSideBySide() ? jobs : 1).size());
}

std::variant<NecOutput, CheckProblem> SimulateSweep(const NecModel& model, NecEngine& engine,
                                                    int jobs) {
    const std::vector<std::string> decks =
        PartDecks(model, SplitSweep(model.sweep, engine.RunsSideBySide() ? jobs : 1));
    EngineBatch batch = engine.RunAll(decks, jobs);
    // Looked at first, so that a failed batch's outputs are not parsed.
    if (batch.failure) {
        return CheckProblem{batch.failure->message, batch.failure->signalNumber};
    }
    auto joined = JoinedOutput(batch.outputs);
    if (const auto* problem = std::get_if<OutputProblem>(&joined)) {
        return CheckProblem{"nec2c's output could not be read: " + problem->reason};
    }
    return std::get<NecOutput>(std::move(joined));
}

}  // namespace loopcalc
