// Vectored reads and writes, carried on after a partial transfer.
#include <cerrno>
#include <climits>
#include <cstdint>

#include "file_pieces_internal.h"

namespace orvane::io::detail {
namespace {

// Drops the first `done` bytes of pieces[first ...]; returns the index of
// the first piece with bytes left.
std::size_t Advance(std::vector<iovec>& pieces, std::size_t first, std::size_t done) {
  while (done > 0 && first < pieces.size()) {
    iovec& piece = pieces[first];
    const std::size_t taken = done < piece.iov_len ? done : piece.iov_len;
    // A partly moved piece is trimmed in place: with pieces of 100 and 50 bytes and 120 done, the
    // first ends empty and the second keeps 30 bytes, starting 20 further on.
    piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + taken;
    piece.iov_len -= taken;
    done -= taken;
    if (piece.iov_len == 0) ++first;
  }
  while (first < pieces.size() && pieces[first].iov_len == 0) ++first;
  return first;
}

// The kernel refuses more than IOV_MAX pieces in one call, so a longer list goes in several
// batches.
int Batch(const std::vector<iovec>& pieces, std::size_t first) {
  const std::size_t left = pieces.size() - first;
  return int(left < std::size_t(IOV_MAX) ? left : std::size_t(IOV_MAX));
}

}  // namespace

bool WritePieces(int fd, std::vector<iovec>& pieces) {
  for (std::size_t first = Advance(pieces, 0, 0); first < pieces.size();) {
    const ssize_t n = writev(fd, pieces.data() + first, Batch(pieces, first));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    first = Advance(pieces, first, std::size_t(n));
  }
  return true;
}

bool ReadPiecesAt(int fd, std::vector<iovec>& pieces, off_t offset) {
  // Advancing by 0 skips leading empty pieces; a list of nothing else succeeds without a read,
  // whose 0 would pass for the end of the file.
  for (std::size_t first = Advance(pieces, 0, 0); first < pieces.size();) {
    const ssize_t n = preadv(fd, pieces.data() + first, Batch(pieces, first), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // Reaching the end leaves errno untouched, so an earlier call's value is cleared.
      errno = 0;
      return false;
    }
    // preadv does not move the file's position, so the offset must keep step with the pieces.
    offset += n;
    first = Advance(pieces, first, std::size_t(n));
  }
  return true;
}

}  // namespace orvane::io::detail
