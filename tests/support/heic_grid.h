// HEIC grids made in code, as phones store their photographs: a picture cut into tiles, each
// tile encoded by libheif's x265 plug-in with the settings a case asks for (Debian's libheif
// writes single images only), and its HEVC configuration and data put under one grid item whose
// boxes are written here. The tiles at the right and bottom edges reach past the picture, and
// are filled by repeating its last column and row, as encoders do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "phone_pictures.h"

namespace orvane::testing {

struct HeicTile {
  std::vector<std::uint8_t> config;  // the whole hvcC box
  std::vector<std::uint8_t> data;    // NAL units after their lengths
};

namespace detail {

inline std::uint32_t ReadBe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The whole box of `type` found anywhere in the bytes (the encoder's files are small and
// plain), or empty.
inline std::vector<std::uint8_t> FindWholeBox(const std::vector<std::uint8_t>& file,
                                              const char* type) {
  for (std::size_t at = 4; at + 4 <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, type, 4) != 0) continue;
    const std::size_t size = ReadBe32(file.data() + at - 4);
    if (size >= 8 && at - 4 + size <= file.size())
      return {file.begin() + std::ptrdiff_t(at - 4), file.begin() + std::ptrdiff_t(at - 4 + size)};
  }
  return {};
}

class BoxWriter {
 public:
  void U8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void Type(const char* type) { bytes.insert(bytes.end(), type, type + 4); }
  void Append(const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  // Starts a box (a full box with `version` >= 0); End closes the last one started.
  void Begin(const char* type, int version = -1, std::uint32_t flags = 0) {
    open_.push_back(bytes.size());
    U32(0);
    Type(type);
    if (version >= 0) U32(std::uint32_t(version) << 24 | flags);
  }
  void End() {
    const std::size_t start = open_.back();
    open_.pop_back();
    const std::uint32_t size = std::uint32_t(bytes.size() - start);
    for (int i = 0; i < 4; ++i) bytes[start + std::size_t(i)] = std::uint8_t(size >> (24 - 8 * i));
  }
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
  }

  std::vector<std::uint8_t> bytes;

 private:
  std::vector<std::size_t> open_;
};

}  // namespace detail

// One tile of `picture` at (x, y), `size` square, encoded on its own; empty when the encoder
// refused.
inline HeicTile EncodeHeicTile(const core::Bitmap& picture, int x, int y, int width, int height,
                               const HeifOptions& options) {
  core::Bitmap tile = core::Bitmap::Uninitialized(width, height);
  for (int ty = 0; ty < height; ++ty) {
    const std::uint8_t* in = picture.ScanLine(std::min(y + ty, picture.Height() - 1));
    std::uint8_t* out = tile.ScanLine(ty);
    for (int tx = 0; tx < width; ++tx)
      std::memcpy(out + tx * 3, in + std::min(x + tx, picture.Width() - 1) * 3, 3);
  }
  const std::vector<std::uint8_t> file = EncodeHeif(tile, options);
  HeicTile result;
  result.config = detail::FindWholeBox(file, "hvcC");
  const std::vector<std::uint8_t> mdat = detail::FindWholeBox(file, "mdat");
  if (result.config.empty() || mdat.size() <= 8) return {};
  // A single image without metadata: the media data is the image's data.
  result.data.assign(mdat.begin() + 8, mdat.end());
  return result;
}

struct GridLayout {
  int width = 0, height = 0;            // the picture the grid makes
  int tile_width = 0, tile_height = 0;  // every tile's
  int rows = 0, columns = 0;
  int missing_tile = -1;  // a tile the grid refers to not at all (-1: none)
  int irot = 0;           // quarter turns anticlockwise of the grid, as an irot property
};

namespace detail {
// A HEIC file's type box, then its meta box opened with the picture handler and item 1 as the
// primary item; the caller writes the rest of the meta box and closes it.
inline void BeginHeicWithPrimaryItem1(BoxWriter& w) {
  w.Begin("ftyp");
  w.Type("heic");
  w.U32(0);
  w.Type("mif1");
  w.Type("heic");
  w.End();
  w.Begin("meta", 0);
  w.Begin("hdlr", 0);
  w.U32(0);
  w.Type("pict");
  for (int i = 0; i < 3; ++i) w.U32(0);
  w.U8(0);
  w.End();
  w.Begin("pitm", 0);
  w.U16(1);
  w.End();
}
}  // namespace detail

// The HEIC file of a grid item (item 1, primary) over the tiles (items 2..), in rows.
inline std::vector<std::uint8_t> AssembleHeicGrid(const GridLayout& grid,
                                                  const std::vector<HeicTile>& tiles) {
  const unsigned count = unsigned(tiles.size());
  detail::BoxWriter w;
  detail::BeginHeicWithPrimaryItem1(w);
  w.Begin("iinf", 0);
  w.U16(1 + count);
  for (unsigned item = 1; item <= 1 + count; ++item) {
    w.Begin("infe", 2, item == 1 ? 0 : 1);  // tiles hidden
    w.U16(item);
    w.U16(0);
    w.Type(item == 1 ? "grid" : "hvc1");
    w.U8(0);
    w.End();
  }
  w.End();
  // Version 0, offsets and lengths of four bytes, one extent each; the offsets are set once the
  // media data's place is known.
  w.Begin("iloc", 0);
  w.U8(0x44);
  w.U8(0);
  w.U16(1 + count);
  std::vector<std::size_t> offset_at;
  const std::uint32_t grid_bytes = 8;
  for (unsigned item = 1; item <= 1 + count; ++item) {
    w.U16(item);
    w.U16(0);
    w.U16(1);
    offset_at.push_back(w.bytes.size());
    w.U32(0);
    w.U32(item == 1 ? grid_bytes : std::uint32_t(tiles[item - 2].data.size()));
  }
  w.End();
  w.Begin("iref", 0);
  w.Begin("dimg");
  w.U16(1);
  w.U16(count - (grid.missing_tile >= 0 ? 1 : 0));
  for (unsigned t = 0; t < count; ++t)
    if (int(t) != grid.missing_tile) w.U16(2 + t);
  w.End();
  w.End();
  w.Begin("iprp");
  w.Begin("ipco");
  // 1: the grid's extents, 2: the tiles', 3: the grid's turn, then each tile's configuration.
  w.Begin("ispe", 0);
  w.U32(std::uint32_t(grid.width));
  w.U32(std::uint32_t(grid.height));
  w.End();
  w.Begin("ispe", 0);
  w.U32(std::uint32_t(grid.tile_width));
  w.U32(std::uint32_t(grid.tile_height));
  w.End();
  w.Begin("irot");
  w.U8(unsigned(grid.irot) & 3);
  w.End();
  for (const HeicTile& tile : tiles) w.Append(tile.config);
  w.End();
  w.Begin("ipma", 0, 1);  // property indexes in 15 bits
  w.U32(1 + count);
  w.U16(1);
  w.U8(grid.irot ? 2 : 1);
  w.U16(1);
  if (grid.irot) w.U16(0x8000 | 3);
  for (unsigned t = 0; t < count; ++t) {
    w.U16(2 + t);
    w.U8(2);
    w.U16(0x8000 | (4 + t));  // essential
    w.U16(2);
  }
  w.End();
  w.End();
  w.End();  // meta
  w.Begin("mdat");
  w.PatchU32(offset_at[0], std::uint32_t(w.bytes.size()));
  w.U8(0);  // version
  w.U8(0);  // flags: sizes in two bytes
  w.U8(unsigned(grid.rows - 1));
  w.U8(unsigned(grid.columns - 1));
  w.U16(unsigned(grid.width));
  w.U16(unsigned(grid.height));
  for (unsigned t = 0; t < count; ++t) {
    w.PatchU32(offset_at[1 + t], std::uint32_t(w.bytes.size()));
    w.Append(tiles[t].data);
  }
  w.End();
  return w.bytes;
}

// `picture` as a grid of `tile_width` x `tile_height` tiles encoded with `options`; empty when
// the encoder refused.
inline std::vector<std::uint8_t> EncodeHeicGrid(const core::Bitmap& picture, int tile_width,
                                                int tile_height, const HeifOptions& options,
                                                GridLayout grid = {}) {
  grid.width = picture.Width();
  grid.height = picture.Height();
  grid.tile_width = tile_width;
  grid.tile_height = tile_height;
  grid.columns = (picture.Width() + tile_width - 1) / tile_width;
  grid.rows = (picture.Height() + tile_height - 1) / tile_height;
  std::vector<HeicTile> tiles;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      tiles.push_back(EncodeHeicTile(picture, c * tile_width, r * tile_height, tile_width,
                                     tile_height, options));
      if (tiles.back().data.empty()) return {};
    }
  }
  return AssembleHeicGrid(grid, tiles);
}

// An HEVC sequence parameter set declaring pictures of width x height after its length in four
// bytes. Its profile fields are all ones and the sizes end in a one bit, so that no run of zero
// bytes asks for emulation prevention.
inline std::vector<std::uint8_t> ParameterSetDeclaring(unsigned width, unsigned height) {
  std::vector<bool> bits;
  const auto put = [&](std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits.push_back((value >> i) & 1);
  };
  const auto uvlc = [&](std::uint64_t value) {
    unsigned length = 0;
    while ((value + 1) >> (length + 1)) ++length;
    put(0, length);
    put(value + 1, length + 1);
  };
  put(0x4201, 16);  // NAL unit type 33
  put(0, 4);        // video parameter set
  put(0, 3);        // one sub-layer
  put(1, 1);
  for (int i = 0; i < 96; ++i) bits.push_back(true);  // profile and level
  uvlc(0);                                            // this set's id
  uvlc(1);                                            // 4:2:0
  uvlc(width);
  uvlc(height);
  put(0, 1);  // no conformance window
  put(1, 1);  // the stop bit
  while (bits.size() % 8) bits.push_back(false);
  std::vector<std::uint8_t> nal;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned byte = 0;
    for (std::size_t b = 0; b < 8; ++b) byte = byte << 1 | unsigned(bits[i + b]);
    nal.push_back(std::uint8_t(byte));
  }
  std::vector<std::uint8_t> out(4 + nal.size(), 0);
  out[3] = std::uint8_t(nal.size());
  std::copy(nal.begin(), nal.end(), out.begin() + 4);
  return out;
}

// A HEIC file made in code around one real tile: a single image (item 1) whose data is the tile's
// followed by a parameter set declaring 65530 x 65530 in a second extent, or a grid (item 1) naming
// item 2, the tile, `grid_tiles` times; with `idle_items` items more that are not pictures. The
// data lies in the item data box (construction method 1) or in the media data.
struct HostileHeic {
  bool second_extent = false;
  bool in_idat = false;
  unsigned grid_rows = 0, grid_columns = 0;  // a grid when set
  unsigned idle_items = 0;
};
inline std::vector<std::uint8_t> MakeHostileHeic(const HeicTile& tile, const HostileHeic& h) {
  const bool grid = h.grid_rows > 0;
  const std::vector<std::uint8_t> more =
      h.second_extent ? ParameterSetDeclaring(65530, 65530) : std::vector<std::uint8_t>();
  const unsigned coded = grid ? 2 : 1;
  std::vector<std::uint8_t> grid_data;
  if (grid) {
    grid_data = {0, 0, std::uint8_t(h.grid_rows - 1), std::uint8_t(h.grid_columns - 1)};
    for (const unsigned side : {h.grid_columns * 64, h.grid_rows * 64}) {
      grid_data.push_back(std::uint8_t(side >> 8));
      grid_data.push_back(std::uint8_t(side));
    }
  }
  detail::BoxWriter w;
  detail::BeginHeicWithPrimaryItem1(w);
  w.Begin("iinf", 0);
  w.U16(coded + h.idle_items);
  for (unsigned item = 1; item <= coded + h.idle_items; ++item) {
    w.Begin("infe", 2, 0);
    w.U16(item);
    w.U16(0);
    w.Type(item > coded ? "uri " : grid && item == 1 ? "grid" : "hvc1");
    w.U8(0);
    w.End();
  }
  w.End();
  // Offsets and lengths of four bytes; the offsets are set once the data's place is known.
  w.Begin("iloc", 1);
  w.U8(0x44);
  w.U8(0);
  w.U16(coded + h.idle_items);
  std::vector<std::size_t> offsets;
  const auto extent = [&](std::size_t length) {
    offsets.push_back(w.bytes.size());
    w.U32(0);
    w.U32(std::uint32_t(length));
  };
  if (grid) {
    w.U16(1);
    w.U16(0);
    w.U16(0);
    w.U16(1);
    extent(grid_data.size());
  }
  w.U16(coded);
  w.U16(h.in_idat ? 1 : 0);
  w.U16(0);
  w.U16(more.empty() ? 1 : 2);
  extent(tile.data.size());
  if (!more.empty()) extent(more.size());
  // The idle items' data: the file's first bytes, which libheif reads no further.
  for (unsigned item = coded + 1; item <= coded + h.idle_items; ++item) {
    w.U16(item);
    w.U16(0);
    w.U16(0);
    w.U16(1);
    w.U32(0);
    w.U32(4);
  }
  w.End();
  if (grid) {
    w.Begin("iref", 0);
    w.Begin("dimg");
    w.U16(1);
    w.U16(h.grid_rows * h.grid_columns);
    for (unsigned t = 0; t < h.grid_rows * h.grid_columns; ++t) w.U16(2);
    w.End();
    w.End();
  }
  w.Begin("iprp");
  w.Begin("ipco");
  w.Append(tile.config);
  w.Begin("ispe", 0);
  w.U32(64);
  w.U32(64);
  w.End();
  w.Begin("ispe", 0);
  w.U32(64 * h.grid_columns);
  w.U32(64 * h.grid_rows);
  w.End();
  w.End();
  w.Begin("ipma", 0, 0);
  w.U32(coded);
  if (grid) {
    w.U16(1);
    w.U8(1);
    w.U8(3);
  }
  w.U16(coded);
  w.U8(2);
  w.U8(0x81);
  w.U8(2);
  w.End();
  w.End();
  std::vector<std::uint8_t> data = grid_data;
  data.insert(data.end(), tile.data.begin(), tile.data.end());
  data.insert(data.end(), more.begin(), more.end());
  std::size_t start = 0;  // of the data, in what holds it
  if (h.in_idat) {
    w.Begin("idat");
    w.Append(data);
    w.End();
    w.End();  // meta
  } else {
    w.End();  // meta
    w.Begin("mdat");
    start = w.bytes.size();
    w.Append(data);
    w.End();
  }
  std::size_t at = start;
  const std::size_t lengths[] = {grid_data.size(), tile.data.size(), more.size()};
  std::size_t next = 0;
  for (const std::size_t length : lengths) {
    if (length == 0) continue;
    w.PatchU32(offsets[next++], std::uint32_t(at));
    at += length;
  }
  return w.bytes;
}

}  // namespace orvane::testing
