// Vote latency of the quenby-server program under concurrent voters on loopback: CLIENTS threads,
// each a device with its own kept-alive HTTPS connection, cast their votes each as fast as they
// are answered, or at a fixed pace. Reports the median and 99th percentile of one vote (request to
// answer), the votes per second and the processor time per vote of the server and of the clients;
// the one-client run is the floor the others compare with. Clients and server share the
// processors, so once they are all busy the latency is the queue for them; SERVER_CPUS (a list
// such as 2-5 or 2,4) puts the server's threads on processors of their own, the clients staying
// on the bench's (taskset -c 6-13 bench_server).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/server/RawConnection.h"
#include "support/server/ServerProgram.h"
#include "support/server/TestClient.h"
#include "support/server/TestContent.h"

namespace {

constexpr int kVotesPerClient = 300;

// Every thread of the process on the processors SERVER_CPUS lists, if it is set. The main thread
// goes first, so that threads it starts meanwhile inherit the set.
void PinToServerCpus(pid_t pid) {
    const char* list = std::getenv("SERVER_CPUS");
    if (list == nullptr || *list == '\0') {
        return;
    }
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    std::istringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const std::size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int cpu = first; cpu <= last; ++cpu) {
            CPU_SET(cpu, &cpus);
        }
    }
    if (sched_setaffinity(pid, sizeof cpus, &cpus) != 0) {
        throw std::runtime_error(std::string("cannot put quenby-server on processors SERVER_CPUS=") + list);
    }
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        sched_setaffinity(std::stoi(task.path().filename().string()), sizeof cpus, &cpus);
    }
}

// Processor time of this process (the clients), in seconds.
double OwnCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The program on a test content folder.
struct Served {
    Served() { PinToServerCpus(program.Pid()); }

    TestContent content;
    ServerProgram program{content.Dir()};

    TestClient Client() const { return {program.Port(), content.CaFile()}; }
};

// The player's vote as it goes on the wire, made once: the client then costs little more per vote
// than TLS and the socket, so that the latency measured is the server's.
std::string VoteRequest(const std::string& address, int port, int contentId, const char* rating) {
    const std::string body = "JSON=" + TestClient::FormEncode(R"({"content_id":)" + std::to_string(contentId) +
                                                              R"(,"rating":)" + rating + "}");
    return "POST " + address + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// One client's votes: as fast as they are answered (closed loop) when `perSecond` is 0, else at
// that fixed pace (open loop), each vote's latency then counted from when it was due, so that a
// vote sent late because the one before was slow still counts its wait.
std::vector<double> Votes(const Served& server, int index, int count, double perSecond) {
    using Clock = std::chrono::steady_clock;
    const HttpAnswer registered =
        server.Client().PostJson("/api", R"({"request_type":"device_registration","data":{"imei":"bench-)" +
                                             std::to_string(index) + R"(","name":"bench"}})");
    const std::string address =
        "/ws/device/" + std::to_string(registered.Json()["data"]["device_id"].get<int>()) + "/rate";
    const int port = server.program.Port();
    const std::string requests[] = {VoteRequest(address, port, 1, "0.8"), VoteRequest(address, port, 2, "0.4")};
    RawConnection connection(port, RawConnection::Transport::Tls, std::chrono::seconds(30));
    // Paced clients start spread over one interval, as independent people would.
    const auto interval = perSecond > 0 ? std::chrono::duration<double>(1.0 / perSecond) : Clock::duration();
    const auto start = Clock::now() + std::chrono::duration_cast<Clock::duration>(interval * (index % 16) / 16.0);
    std::vector<double> latencies;
    for (int vote = 0; vote < count; ++vote) {
        auto due = Clock::now();
        if (perSecond > 0) {
            due = start + std::chrono::duration_cast<Clock::duration>(interval * vote);
            std::this_thread::sleep_until(due);
        }
        bool closed = false;
        if (!connection.Send(requests[vote % 2])) {
            throw std::runtime_error("a vote could not be sent");
        }
        const std::vector<HttpAnswer> answers = connection.ReadAnswers(closed, 1);
        if (answers.size() != 1 || answers.front().status != 200) {
            throw std::runtime_error("a vote was refused");
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
    }
    return latencies;
}

// CLIENTS voting at once, each `count` votes at `perSecond` (0: closed loop).
void VoteLoad(benchmark::State& state, int clients, int count, double perSecond) {
    const Served server;
    std::vector<double> latencies;
    double seconds = 0;
    const double cpuBefore = server.program.CpuSeconds();
    const double clientCpuBefore = OwnCpuSeconds();
    for (auto _ : state) {
        std::vector<std::vector<double>> perClient(clients);
        std::vector<std::thread> threads;
        const auto began = std::chrono::steady_clock::now();
        for (int index = 0; index < clients; ++index) {
            threads.emplace_back([&, index] { perClient[index] = Votes(server, index, count, perSecond); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (const auto& some : perClient) {
            latencies.insert(latencies.end(), some.begin(), some.end());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    state.counters["votes_per_s"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["server_cpu_us_per_vote"] =
        (server.program.CpuSeconds() - cpuBefore) * 1e6 / static_cast<double>(latencies.size());
    // The clients' own share: once it fills their processors, the closed loop measures them.
    state.counters["client_cpu_us_per_vote"] =
        (OwnCpuSeconds() - clientCpuBefore) * 1e6 / static_cast<double>(latencies.size());
}

// Each client sends its next vote as soon as the last is answered: the latency at 64 clients is
// then bound by throughput (clients / votes per second).
void VoteLatency(benchmark::State& state) { VoteLoad(state, static_cast<int>(state.range(0)), kVotesPerClient, 0); }
BENCHMARK(VoteLatency)->Arg(1)->Arg(16)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0) clients, each voting range(1) times a second for two seconds: the latency at a fixed
// offered rate, whatever the throughput.
void VoteLatencyAtPace(benchmark::State& state) {
    const auto perSecond = static_cast<int>(state.range(1));
    VoteLoad(state, static_cast<int>(state.range(0)), 2 * perSecond, perSecond);
}
BENCHMARK(VoteLatencyAtPace)
    ->ArgNames({"clients", "votes_per_client_s"})
    ->Args({64, 10})
    ->Args({64, 50})
    ->Args({64, 100})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
