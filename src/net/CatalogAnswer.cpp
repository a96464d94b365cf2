#include "net/CatalogAnswer.h"

#include <cstddef>

#include "platform/core/JsonText.h"

namespace Quenby {

namespace {

// What an open container is to the cut.
enum class Role { Top, Data, Contents, Other };

struct Open {
    Role role;
    bool object;
    bool expectKey;
};

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool StartsValue(char c) {
    return c == '{' || c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n';
}

// One pass over the text: strings skipped whole, containers counted, the records' bounds noted.
class Scan {
public:
    explicit Scan(std::string_view text) : m_text(text) {}

    bool Run() {
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            const char c = m_text[at];
            if (Space(c)) continue;
            if (m_closedTop) return false;  // something after the answer
            if (!Step(c, at)) return false;
            // A record ends at its last character before the comma or the bracket after it.
            if (c != ',') m_lastValueChar = at;
        }
        return m_closedTop && m_dataKeys == 1 && m_contentsKeys == 1 && m_contentsOpen != std::string_view::npos;
    }

    std::size_t ContentsOpen() const { return m_contentsOpen; }
    std::size_t ContentsClose() const { return m_contentsClose; }
    std::vector<std::string_view>& Records() { return m_records; }

private:
    bool Step(char c, std::size_t& at) {
        const bool inContents = !m_stack.empty() && m_stack.back().role == Role::Contents;
        if (inContents && m_recordStart == std::string_view::npos && c != ']' && c != ',') {
            // A record read alone would skip a byte-order mark before it, which the whole text may not have.
            if (!StartsValue(c)) return false;
            m_recordStart = at;
        }
        switch (c) {
            case '"':
                return String(at);
            case '{':
            case '[':
                return OpenContainer(c == '{', at);
            case '}':
            case ']':
                return CloseContainer(c == '}', at);
            case ',':
                if (m_stack.empty()) return false;
                if (m_stack.back().object) m_stack.back().expectKey = true;
                return !inContents || EndRecord();
            case ':':
                return !m_stack.empty();
            default:
                if (m_stack.empty()) return false;
                m_key = {};
                return true;
        }
    }

    bool String(std::size_t& at) {
        const std::size_t start = at + 1;
        // The next quote not escaped: an even run of backslashes (pairs) before it. Looking for
        // quotes alone keeps the scan at memory speed through the records' long texts.
        std::size_t end = start;
        for (;; ++end) {
            end = m_text.find('"', end);
            if (end == std::string_view::npos) return false;
            std::size_t slashes = 0;
            while (end - slashes > start && m_text[end - 1 - slashes] == '\\') ++slashes;
            if (slashes % 2 == 0) break;
        }
        if (m_stack.empty()) return false;
        Open& open = m_stack.back();
        if (open.object && open.expectKey) {
            open.expectKey = false;
            m_key = m_text.substr(start, end - start);
            // An escaped key of the answer or its "data" may spell "data" or "contents" too.
            if (open.role != Role::Other && m_key.find('\\') != std::string_view::npos) return false;
            if (open.role == Role::Top && m_key == "data") ++m_dataKeys;
            if (open.role == Role::Data && m_key == "contents") ++m_contentsKeys;
        } else {
            m_key = {};
        }
        at = end;
        return true;
    }

    bool OpenContainer(bool object, std::size_t at) {
        if (m_stack.size() >= static_cast<std::size_t>(Platform::JsonText::kMaxDepth)) return false;
        Role role = Role::Other;
        if (m_stack.empty()) {
            if (!object || m_closedTop) return false;
            role = Role::Top;
        } else if (m_stack.back().role == Role::Top && object && m_key == "data") {
            role = Role::Data;
        } else if (m_stack.back().role == Role::Data && !object && m_key == "contents") {
            role = Role::Contents;
            m_contentsOpen = at;
        }
        m_key = {};
        m_stack.push_back({role, object, object});
        return true;
    }

    bool CloseContainer(bool object, std::size_t at) {
        if (m_stack.empty() || m_stack.back().object != object) return false;
        if (m_stack.back().role == Role::Contents) {
            // "[]" holds no record; anything else ends with its last one.
            if (m_recordStart != std::string_view::npos || !m_records.empty())
                if (!EndRecord()) return false;
            m_contentsClose = at;
        }
        m_stack.pop_back();
        m_key = {};
        if (m_stack.empty()) m_closedTop = true;
        return true;
    }

    // The record from its first character to the last one before the comma or bracket; an empty
    // one ("[,", ",,", ",]") is left to the whole parse to refuse.
    bool EndRecord() {
        if (m_recordStart == std::string_view::npos || m_lastValueChar < m_recordStart) return false;
        m_records.push_back(m_text.substr(m_recordStart, m_lastValueChar + 1 - m_recordStart));
        m_recordStart = std::string_view::npos;
        return true;
    }

    std::string_view m_text;
    std::vector<Open> m_stack;
    std::string_view m_key;  // the key just read, while its value has not begun
    bool m_closedTop = false;
    int m_dataKeys = 0, m_contentsKeys = 0;
    std::size_t m_contentsOpen = std::string_view::npos, m_contentsClose = std::string_view::npos;
    std::size_t m_recordStart = std::string_view::npos, m_lastValueChar = 0;
    std::vector<std::string_view> m_records;
};

}  // namespace

CatalogAnswer CatalogAnswer::Cut(std::string_view text) {
    Scan scan(text);
    CatalogAnswer answer;
    // The parser ends its input at a NUL byte: a record read alone would end there too, where the
    // whole text goes on (and fails).
    if (text.find('\0') != std::string_view::npos || !scan.Run()) {
        answer.rest = std::string(text);
        return answer;
    }
    answer.cut = true;
    answer.rest.reserve(scan.ContentsOpen() + 1 + (text.size() - scan.ContentsClose()));
    answer.rest.append(text.substr(0, scan.ContentsOpen() + 1));
    answer.rest.append(text.substr(scan.ContentsClose()));
    answer.records = std::move(scan.Records());
    return answer;
}

}  // namespace Quenby
