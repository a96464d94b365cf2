// Group viewing: three headless players started on one 360° film of 75 s from the console, on a
// real mosquitto broker and quenby-server, and the spread of their positions over a minute of it
// (sampled from the console's device list ten times a second, from the moment all three play).
// A report, not a limit: the counters are the spread of the players' own offsets from the group's
// timeline and of their raw positions carried to one moment (both in ms; a frame is 41.7 ms), and
// the seconds from the start until the offsets first stay within a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/GroupRig.h"
#include "support/Process.h"

namespace {

using namespace Quenby::Testing;
using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 1000.0 / 24;

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * double(values.size() - 1))];
}

void GroupSpreadOverAMinute(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quenby-bench-group-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    const fs::path dir = pattern;
    const fs::path film = dir / "group-minute-360.mp4";
    const ProcessResult made =
        RunProcess("/usr/bin/ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1024x512:rate=24",
                                       "-t", "75", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-y", film.string()});
    if (made.exitCode != 0) throw std::runtime_error("ffmpeg: " + made.err);
    {
        GroupRig rig(dir / "rig",
                     {"00000000000000000000000000000c01", "00000000000000000000000000000c02",
                      "00000000000000000000000000000c03"},
                     {}, {film});
        if (!rig.WaitUntilReady()) throw std::runtime_error("the players did not come online");
        int content = 0;
        const ConsoleSession::Answer catalog = rig.Console().Get("catalog");
        for (const auto& record : catalog.body["data"]["contents"])
            if (record["media"].get<std::string>().find("group-minute") != std::string::npos) content = record["id"];
        if (content == 0) throw std::runtime_error("the minute's film is not in the catalog: " + catalog.body.dump());
        std::vector<double> offsets, positions;
        double settleSeconds = 0;
        for (auto _ : state) {
            const auto start = rig.Console().Post("group/start", {{"content", content}, {"devices", rig.Ids()}});
            if (start.status != 200) throw std::runtime_error("group start refused: " + start.body.dump());
            const auto started = Clock::now();
            if (!rig.WaitFor([](const GroupRig::Devices& group) { return GroupRig::All(group, "playing"); })) {
                state.SkipWithError(("the three players never all played: " + rig.Listing().dump()).c_str());
                break;
            }
            const auto playing = Clock::now();
            while (Clock::now() - playing < std::chrono::seconds(60)) {
                const auto group = rig.WaitFor([](const GroupRig::Devices&) { return true; });
                if (group && GroupRig::All(*group, "playing")) {
                    offsets.push_back(GroupRig::Spread(*group, "offset_ms"));
                    positions.push_back(GroupRig::PositionSpread(*group));
                    if (settleSeconds == 0 && offsets.back() < kFrameMs)
                        settleSeconds = std::chrono::duration<double>(Clock::now() - started).count();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            rig.Console().Post("group/stop", nlohmann::json::object());
        }
        state.counters["offset_spread_median_ms"] = Quantile(offsets, 0.5);
        state.counters["offset_spread_p95_ms"] = Quantile(offsets, 0.95);
        state.counters["offset_spread_max_ms"] = Quantile(offsets, 1);
        state.counters["position_spread_median_ms"] = Quantile(positions, 0.5);
        state.counters["position_spread_p95_ms"] = Quantile(positions, 0.95);
        state.counters["within_a_frame_share"] =
            offsets.empty()
                ? 0
                : double(std::count_if(offsets.begin(), offsets.end(), [](double s) { return s < kFrameMs; })) /
                      double(offsets.size());
        state.counters["settle_s"] = settleSeconds;
        state.counters["samples"] = double(offsets.size());
    }
    fs::remove_all(dir);
}
BENCHMARK(GroupSpreadOverAMinute)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
