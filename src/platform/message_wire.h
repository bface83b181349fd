// The packets that window messages travel in, and turning them into bytes and back.
//
// Every request and every reply is one 32-byte packet in the machine's own byte order (both
// ends run on the same machine): a magic number, the kind of request, then the kind's fields.
// Decoding is a pure function of the bytes received, so whatever another process sends is
// judged here and nowhere else; anything that is not exactly one well-formed packet is
// malformed and gets no answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "window_messages.h"

namespace orvane::platform {

enum class RequestKind : std::uint32_t { Post = 1, Send = 2, Rect = 3 };

// A message for the receiver's handler (Post, Send), or the question for its window rectangle
// (Rect, whose other fields are 0).
struct MessageRequest {
  RequestKind kind = RequestKind::Post;
  std::uint32_t msg = 0;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
  friend bool operator==(const MessageRequest&, const MessageRequest&) = default;
};

// The answer to a Send (`result`: the handler's result) or to a Rect (`result` 1 and `rect`).
struct MessageReply {
  RequestKind kind = RequestKind::Send;
  std::int64_t result = 0;
  WindowRect rect;
  friend bool operator==(const MessageReply&, const MessageReply&) = default;
};

inline constexpr std::size_t kPacketSize = 32;
using Packet = std::array<unsigned char, kPacketSize>;

Packet EncodeRequest(const MessageRequest& request);
Packet EncodeReply(const MessageReply& reply);

// The request carried by `bytes`, or nullopt when they are not one: a size other than
// kPacketSize, the wrong magic number, or an unknown kind. The reserved field is not checked.
std::optional<MessageRequest> DecodeRequest(std::span<const unsigned char> bytes);

// The same for replies.
std::optional<MessageReply> DecodeReply(std::span<const unsigned char> bytes);

}  // namespace orvane::platform
