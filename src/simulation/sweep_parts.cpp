#include "simulation/sweep_parts.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace loopcalc {

namespace {

// The FR card's line in a deck: from its start to just past its newline.
std::pair<std::size_t, std::size_t> FrequencyCardSpan(std::string_view deck) {
    const std::size_t start = deck.starts_with("FR ") ? 0 : deck.find("\nFR ");
    if (start == std::string_view::npos) {
        return {std::string_view::npos, 0};
    }
    const std::size_t first = start == 0 ? 0 : start + 1;
    const std::size_t end = deck.find('\n', first);
    return {first, (end == std::string_view::npos ? deck.size() : end + 1) - first};
}

}  // namespace

std::vector<SweepPart> SplitSweep(const FrequencySweep& sweep, int parts) {
    const int count = std::clamp(sweep.points / kFewestPartPoints, 1, std::max(parts, 1));
    std::vector<SweepPart> split;
    int first = 0;
    for (int part = 0; part < count; ++part) {
        const int points = sweep.points / count + (part < sweep.points % count ? 1 : 0);
        split.push_back(
            {first, {sweep.FrequencyMHz(first), sweep.FrequencyMHz(first + points - 1), points}});
        first += points;
    }
    return split;
}

std::string WithFrequencyCard(const std::string& deck, const std::string& partDeck) {
    const auto [start, length] = FrequencyCardSpan(deck);
    const auto [partStart, partLength] = FrequencyCardSpan(partDeck);
    if (start == std::string::npos || partStart == std::string::npos) {
        return deck;
    }
    std::string joined = deck;
    return joined.replace(start, length, partDeck, partStart, partLength);
}

std::variant<NecOutput, OutputProblem> JoinedOutput(const std::vector<std::string>& outputs) {
    // Reading a part's output takes about as long as nec2c takes for a frequency: the parts
    // are read side by side too.
    std::vector<std::future<std::variant<NecOutput, OutputProblem>>> reads;
    for (const std::string& output : outputs) {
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

namespace {

int PartsAsked(const NecEngine& engine, int jobs, int leastParts) {
    return engine.RunsSideBySide() ? std::max(jobs, leastParts) : 1;
}

}  // namespace

int SweepPartCount(const FrequencySweep& sweep, const NecEngine& engine, int jobs, int leastParts) {
    return static_cast<int>(SplitSweep(sweep, PartsAsked(engine, jobs, leastParts)).size());
}

std::variant<NecOutput, CheckProblem> SimulateSweep(const DesignParameters& parameters,
                                                    TwistSense sense, const FrequencySweep& sweep,
                                                    const NecModel& model, NecEngine& engine,
                                                    int jobs, const LoopScale& scale,
                                                    int leastParts) {
    const std::vector<SweepPart> parts = SplitSweep(sweep, PartsAsked(engine, jobs, leastParts));
    std::vector<std::string> decks;
    for (const SweepPart& part : parts) {
        if (parts.size() == 1) {
            decks.push_back(model.deck);
            break;
        }
        const auto partModel =
            BuildNecModel(parameters, sense, part.sweep, std::nullopt, 0.0, scale);
        if (const auto* refusal = std::get_if<ModelRefusal>(&partModel)) {
            return CheckProblem{"the model of part of the sweep: " + refusal->reason};
        }
        decks.push_back(WithFrequencyCard(model.deck, std::get<NecModel>(partModel).deck));
    }
    EngineBatch batch = engine.RunAll(decks, jobs);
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
