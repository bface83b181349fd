// Moving lists of pieces of memory to and from a file in as few system
// calls as the kernel allows, for the BMP reader and writer, whose rows go
// between the picture and the file without a copy in between.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <vector>

namespace orvane::io::detail {

// Writes every piece, in order, at the file's position. False on an error,
// with errno set. The pieces are used up.
bool WritePieces(int fd, std::vector<iovec>& pieces);

// Fills every piece, in order, from the file's bytes at `offset`. False on
// an error (errno set) or when the file ends first (errno 0). The pieces are
// used up.
bool ReadPiecesAt(int fd, std::vector<iovec>& pieces, off_t offset);

}  // namespace orvane::io::detail
