// The phone's records read ahead on worker threads keep what one thread reading them in order
// keeps: the input's lines are the records, repeated until the workers share them (so their ids
// repeat across chunks), and both ways must keep the same records, texts and rows, or fail with
// the same failure after keeping the same records. Anything else aborts, for libFuzzer to report.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzLog.h"
#include "catalog/CatalogIntake.h"
#include "platform/core/ChunkedWork.h"
#include "platform/core/JsonText.h"
#include "support/CatalogInOrder.h"

namespace {

constexpr std::size_t kRecords = 3 * Quenby::Platform::ChunkedWork::kChunk + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = Quenby::Fuzzing::QuietLog();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Records reach the phone cut out of an answer, which keeps them within the nesting limit.
    std::size_t opened = 0;
    for (char c : text) opened += c == '[' || c == '{';
    if (opened >= static_cast<std::size_t>(Quenby::Platform::JsonText::kMaxDepth)) return 0;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string_view> records;
    while (records.size() < kRecords) records.push_back(lines[records.size() % lines.size()]);

    std::vector<Quenby::CatalogRecord> inOrder;
    std::string inOrderFailure = "none";
    try {
        Quenby::Testing::KeepInOrder(records, inOrder);
    } catch (const std::exception& e) {
        inOrderFailure = e.what();
    }
    Quenby::CatalogIntake intake(records.size());
    std::string aheadFailure = "none";
    try {
        intake.KeepTexts(records);
    } catch (const std::exception& e) {
        aheadFailure = e.what();
    }
    if (aheadFailure != inOrderFailure) std::abort();
    if (Quenby::Testing::Described(intake.TakeKept()) != Quenby::Testing::Described(inOrder)) std::abort();
    return 0;
}
