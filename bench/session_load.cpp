// A drawing session under load: a session server (a child process) and many
// clients on the loopback address, each drawing changes at a steady pace.
// Reports whether any change was lost, whether every client ended with the
// same picture as the server's file, the latency from one client's send to
// another client's receipt (p50, p99), and the server's CPU time and peak
// memory. Environment: SESSION_CLIENTS (50), SESSION_CHANGES (2000 each),
// SESSION_PACE_US (microseconds between one client's changes, 10000).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "core/document.h"
#include "platform/heap.h"
#include "program/batch_convert.h"
#include "session/session_client.h"
#include "session/session_picture.h"
#include "session/session_server.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// An unset variable gives the fallback; a set one is raised to at least 1, so "0" or text that
// atoi reads as 0 becomes 1.
int setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::max(1, std::atoi(value)) : fallback;
}

void sessionLoad(benchmark::State& state) {
    const int clients = setting("SESSION_CLIENTS", 50), changes = setting("SESSION_CHANGES", 2000);
    const auto pace = std::chrono::microseconds(setting("SESSION_PACE_US", 10000));
    platform::heap::reset(std::size_t{1} << 30);  // the clients' copies
    // The process id in the name keeps two runs at once from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("tessary-session-load-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "load.xb";

    int ready[2];
    if (::pipe(ready) != 0) return state.SkipWithError("no pipe");
    // The child serves with its standard output sent into the pipe, so the parent learns the port
    // from the server's own line rather than fixing one.
    const pid_t server = ::fork();
    if (server == 0) {
        ::dup2(ready[1], STDOUT_FILENO);
        session::ServerOptions options;
        options.port = 0;
        options.files = {file.string()};
        options.maxClients = static_cast<std::size_t>(clients) + 8;
        // _Exit leaves the child without running the parent's atexit handlers or static
        // destructors.
        std::_Exit(session::serve(options));
    }
    ::close(ready[1]);
    FILE* lines = ::fdopen(ready[0], "r");
    unsigned short port = 0;
    char line[256];
    // If the server closes its output without the line, fgets reaches end of file and port stays
    // 0.
    while (!port && std::fgets(line, sizeof line, lines))
        if (std::string(line).starts_with("listening on "))
            port = static_cast<unsigned short>(std::atoi(std::strrchr(line, ':') + 1));

    struct Artist {
        session::SessionClient client;
        session::SessionPicture copy{""};
        std::vector<long long> sentAt;  // ns since start, per tag
    };
    std::vector<std::unique_ptr<Artist>> artists;
    std::vector<int> indexOf(65536, -1);
    for (int a = 0; a < clients; ++a) {
        auto artist = std::make_unique<Artist>();
        if (!artist->client.connect("127.0.0.1", port, "artist" + std::to_string(a)).empty())
            return state.SkipWithError("cannot join");
        // indexOf maps a welcomed client id to its artist, so a received change's author leads
        // back to its send times.
        indexOf[artist->client.welcome().client] = a;
        artist->client.send(session::Open{0});
        // Messages before the PictureStart are dropped; the copy starts from it and follows
        // everything after.
        while (auto message = artist->client.receive())
            if (auto* start = std::get_if<session::PictureStart>(&*message)) {
                artist->copy.start(*start);
                break;
            }
        artist->sentAt.assign(static_cast<std::size_t>(changes), 0);
        artists.push_back(std::move(artist));
    }

    const auto start = Clock::now();
    // One clock for every thread, so a send time and a receipt time taken on different threads can
    // be subtracted.
    auto now = [&] { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count(); };
    std::vector<long long> latencies;  // seen by artist 0, from the others
    std::atomic<int> gaps{0};
    const std::uint32_t total = static_cast<std::uint32_t>(clients * changes);
    // Only artist 0 measures latency, and only for changes by the others: from is -1 for an
    // unknown author and 0 for its own. A message the copy cannot follow counts as a gap; gaps is
    // atomic because every thread adds to it.
    auto take = [&](Artist& artist, session::Message message, bool observer) {
        if (observer)
            if (auto* cells = std::get_if<session::Cells>(&message)) {
                const int from = indexOf[cells->stamp.author];
                if (from > 0) latencies.push_back(now() - artists[from]->sentAt[cells->stamp.tag]);
            }
        if (!artist.copy.follow(std::move(message))) ++gaps;
    };
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int a = 0; a < clients; ++a)
            threads.emplace_back([&, a] {
                Artist& artist = *artists[a];
                auto due = Clock::now();
                for (int i = 0; i < changes; ++i) {
                    session::Cells cells;
                    cells.stamp.tag = static_cast<std::uint32_t>(i);
                    // For artist 2, change 85: left (14 + 85) % 80 = 19, top (6 + 85 / 80) % 200 =
                    // 7.
                    cells.left = static_cast<std::uint16_t>((a * 7 + i) % 80);
                    cells.top = static_cast<std::uint32_t>((a * 3 + i / 80) % 200);
                    cells.width = cells.height = 1;
                    cells.cells = {Cell{static_cast<std::uint8_t>('A' + a % 26), static_cast<std::uint8_t>(i)}};
                    // Stamped before the send, so the latency includes sending.
                    artist.sentAt[static_cast<std::size_t>(i)] = now();
                    artist.client.send(cells);
                    // Each deadline is one pace after the last deadline, not after now, so a slow
                    // pass does not shift the later changes; a late artist still polls once.
                    due += pace;
                    do {
                        for (auto& message : artist.client.poll()) take(artist, std::move(message), a == 0);
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    } while (Clock::now() < due);
                }
                // Each copy must reach the sequence of every change, clients times changes (50 x
                // 2,000 = 100,000 by default); a failed receive ends the wait early.
                while (artist.copy.sequence() < total) {
                    auto message = artist.client.receive();
                    if (!message) break;
                    take(artist, std::move(*message), a == 0);
                }
            });
        for (auto& thread : threads) thread.join();
    }

    ::kill(server, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(server, &status, 0, &usage);
    std::fclose(lines);

    int lost = 0, different = 0;
    Document saved;
    PictureFileShape shape;
    // An unreadable file reports clients_unlike_file as -1.
    const bool read = readPictureFile(file.string(), saved, shape).empty();
    for (auto& artist : artists) {
        lost += artist->copy.sequence() != total;
        const Document& doc = artist->copy.document();
        // Each artist counts at most once, at its first line unlike the file's, over the lines
        // both hold.
        for (int l = 1; read && l <= std::min(doc.lines, saved.lines); ++l)
            if (!std::equal(doc.cells[l], doc.cells[l] + doc.width, saved.cells[l])) {
                ++different;
                break;
            }
    }
    std::sort(latencies.begin(), latencies.end());
    // Truncated index p x (n - 1): with 1,000 latencies p99 is the 990th smallest; nanoseconds
    // divided by 1e6 are milliseconds.
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))] / 1e6;
    };
    state.counters["clients"] = clients;
    state.counters["changes_each"] = changes;
    state.counters["clients_short_of_all_changes"] = lost;
    state.counters["sequence_gaps"] = gaps.load();
    state.counters["clients_unlike_file"] = read ? different : -1;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["server_cpu_s"] = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is in kilobytes here, so dividing by 1,024 gives megabytes.
    state.counters["server_peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
// One iteration on wall-clock time, since the whole session runs inside it.
BENCHMARK(sessionLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
