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

// The HEIC file of a grid item (item 1, primary) over the tiles (items 2..), in rows.
inline std::vector<std::uint8_t> AssembleHeicGrid(const GridLayout& grid,
                                                  const std::vector<HeicTile>& tiles) {
  const unsigned count = unsigned(tiles.size());
  detail::BoxWriter w;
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

}  // namespace orvane::testing
