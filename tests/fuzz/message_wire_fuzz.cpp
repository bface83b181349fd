// Fuzz target: the window-message packets another process sends us. Both decoders see every
// input, since a socket's bytes say nothing of which they were meant as; a Rect reply's
// rectangle goes on to where Pendrel centres itself on its caller.
#include <algorithm>
#include <span>

#include "fuzz_support.h"
#include "platform/message_wire.h"
#include "waitwindow/pendrel_startup.h"

namespace {

// A request's reserved field: after the magic number, the kind and the message number.
constexpr std::size_t kReservedAt = 12, kReservedSize = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::platform;
  const std::span<const unsigned char> bytes(data, size);
  // What decodes is exactly one packet, and encoding it again gives the bytes back: nothing
  // of a packet is dropped or invented on the way in (but the request's reserved field, which
  // is not kept).
  if (const auto request = DecodeRequest(bytes)) {
    FUZZ_CHECK(size == kPacketSize);
    Packet again = EncodeRequest(*request);
    std::copy_n(data + kReservedAt, kReservedSize, again.begin() + kReservedAt);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), data));
  }
  if (const auto reply = DecodeReply(bytes)) {
    FUZZ_CHECK(size == kPacketSize);
    const Packet again = EncodeReply(*reply);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), data));
    if (reply->kind == RequestKind::Rect) orvane::waitwindow::WaitWindowPosition(reply->rect);
  }
  return 0;
}
