// Many players listing a catalog of 100,000 records at once: the server's memory comes back to
// what it held before the burst.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "support/server/RawConnection.h"
#include "support/server/ServerProgram.h"
#include "support/server/TestContent.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kListers = 24;

void WriteLargeCatalog(const TestContent& content) {
    std::ofstream catalog(content.Dir() / "catalog.json");
    catalog << R"({"contents": [)";
    for (int id = 1; id <= kRecords; ++id) {
        catalog << (id > 1 ? "," : "") << R"({"id": )" << id << R"(, "name": "Film )" << id << R"(", "media": ")"
                << TestContent::kFilm << R"(", "thumbnail": ")" << TestContent::kThumbnail
                << R"(", "tags": ["#live"], "info": "A film of the burst."})";
    }
    catalog << "]}";
}

// Sends one list request and reads the whole answer, dropping it as it comes.
std::size_t ListOnce(int port) {
    const std::string form = "JSON=" + TestClient::FormEncode(R"({"request_type":"list","data":{"owner_id":152}})");
    RawConnection connection(port, RawConnection::Transport::Tls, std::chrono::milliseconds(60000));
    connection.Send(
        "POST /contents/api HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form);
    return connection.Receive(SIZE_MAX);
}

TEST(ListBurstMemoryTest, MemoryComesBackAfterABurstOfLargeLists) {
    if (!std::filesystem::exists(ServerProgram::Path())) {
        GTEST_SKIP() << ServerProgram::Path() << " is not built (build the quenby-server target)";
    }
    const TestContent content;
    WriteLargeCatalog(content);
    ServerProgram server(content.Dir());
    // Before: serving, with the answer of this catalog built once.
    const std::size_t answer = ListOnce(server.Port());
    ASSERT_GT(answer, static_cast<std::size_t>(kRecords) * 100);
    const long before = server.ResidentKib();

    std::vector<std::thread> listers;
    std::vector<std::size_t> received(kListers);
    for (int index = 0; index < kListers; ++index) {
        listers.emplace_back([&, index] { received[index] = ListOnce(server.Port()); });
    }
    for (std::thread& lister : listers) {
        lister.join();
    }
    for (const std::size_t bytes : received) {
        EXPECT_EQ(bytes, answer);
    }
    const long after = server.ResidentKib();
    EXPECT_LE(after, before * 3 / 2) << "resident memory " << before << " KiB before the burst, " << after
                                     << " KiB after";
}

}  // namespace
