#pragma once
// Bytes sent on as they come to one reader, such as a streamed HTTP response. The one who
// writes need not know what carries them.
#include <cstddef>
#include <string>

namespace tv {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Queues bytes to go next; callable from any thread. False once the stream has ended or its
  // reader went away: the bytes are then dropped.
  virtual bool write(std::string bytes) = 0;
  // Ends the stream once what was queued is sent.
  virtual void finish() = 0;
  // Bytes queued and not yet taken by the reader's connection.
  virtual std::size_t pending() const = 0;
  virtual bool open() const = 0;
};

}  // namespace tv
