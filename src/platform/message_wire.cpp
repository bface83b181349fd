// Window-message packets: the fixed layout and its checks.
#include "message_wire.h"

#include <cstring>

namespace orvane::platform {
namespace {

// Turns window-message requests and replies into fixed-size packets and back by copying plain
// structs byte for byte, so fields travel in the host's own byte order and layout. Both encoders
// stamp the magic and kind that the decoders check before handing out a value. Requests and
// replies share one size and magic, so the caller must know which of the two it is decoding.
constexpr std::uint32_t kMagic = 0x4D52564F;  // "OVRM" in memory order

struct WireRequest {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint32_t msg;
  // Fills bytes 12 to 15, so that wparam starts at 16 without padding of indeterminate content;
  // sent as 0 and not checked on receipt.
  std::uint32_t reserved;
  std::uint64_t wparam;
  std::int64_t lparam;
};

struct WireReply {
  std::uint32_t magic;
  std::uint32_t kind;
  std::int64_t result;
  std::int32_t left, top, right, bottom;
};

// Both add up to 32 bytes: 4 * 4 + 2 * 8 for a request, 2 * 4 + 8 + 4 * 4 for a reply.
static_assert(sizeof(WireRequest) == kPacketSize && sizeof(WireReply) == kPacketSize);

// Relies on Post and Rect being the lowest and highest kinds; one added outside that range would
// be refused by both decoders.
bool IsKnownKind(std::uint32_t kind) {
  return kind >= static_cast<std::uint32_t>(RequestKind::Post) &&
         kind <= static_cast<std::uint32_t>(RequestKind::Rect);
}

template <class Wire>
Packet ToPacket(const Wire& wire) {
  Packet packet;
  std::memcpy(packet.data(), &wire, sizeof wire);
  return packet;
}

// The packet's fields when `bytes` is one packet with our magic and a known kind.
template <class Wire>
std::optional<Wire> FromPacket(std::span<const unsigned char> bytes) {
  // Must come before the copy, which reads sizeof(Wire) bytes whatever the span holds.
  if (bytes.size() != sizeof(Wire)) return std::nullopt;
  Wire wire;
  // Copied rather than cast, since the bytes may not be aligned for 64-bit fields.
  std::memcpy(&wire, bytes.data(), sizeof wire);
  if (wire.magic != kMagic || !IsKnownKind(wire.kind)) return std::nullopt;
  return wire;
}

}  // namespace

Packet EncodeRequest(const MessageRequest& request) {
  return ToPacket(WireRequest{kMagic, static_cast<std::uint32_t>(request.kind), request.msg, 0,
                              request.wparam, request.lparam});
}

Packet EncodeReply(const MessageReply& reply) {
  return ToPacket(WireReply{kMagic, static_cast<std::uint32_t>(reply.kind), reply.result,
                            reply.rect.left, reply.rect.top, reply.rect.right, reply.rect.bottom});
}

std::optional<MessageRequest> DecodeRequest(std::span<const unsigned char> bytes) {
  auto wire = FromPacket<WireRequest>(bytes);
  if (!wire) return std::nullopt;
  return MessageRequest{static_cast<RequestKind>(wire->kind), wire->msg, wire->wparam,
                        wire->lparam};
}

std::optional<MessageReply> DecodeReply(std::span<const unsigned char> bytes) {
  auto wire = FromPacket<WireReply>(bytes);
  if (!wire) return std::nullopt;
  return MessageReply{static_cast<RequestKind>(wire->kind), wire->result,
                      WindowRect{wire->left, wire->top, wire->right, wire->bottom}};
}

}  // namespace orvane::platform
