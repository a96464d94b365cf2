#include "platform/services/AtomicFileWriter.h"

#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/services/AtomicFile.h"

namespace Quenby::Platform {

AtomicFileWriter::AtomicFileWriter(std::filesystem::path file, std::string contents)
    : m_thread([this, file = std::move(file), contents = std::move(contents)](const std::stop_token& stop) {
          Guard([&] {
              if (!AtomicFile::Write(file, contents, stop))
                  Log::Line("the new " + file.string() +
                            " was given up before it was written whole: the old one stays");
          });
          std::lock_guard lock(m_mutex);
          m_done = true;
          m_ended.notify_all();
      }) {}

AtomicFileWriter::~AtomicFileWriter() {
    std::unique_lock lock(m_mutex);
    m_ended.wait_for(lock, kGrace, [&] { return m_done; });
}

bool AtomicFileWriter::Done() {
    std::lock_guard lock(m_mutex);
    return m_done;
}

}  // namespace Quenby::Platform
