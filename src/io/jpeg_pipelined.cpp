// Decoding a progressive JPEG on all cores with libjpeg itself.
//
// Nearly all of a progressive file's decoding time goes into reading its
// scans, which libjpeg does one after another on one core. Each scan covers
// the whole picture in the same row order, and a scan only needs the rows the
// earlier scans of its components have finished. So every scan gets its own
// libjpeg object and thread, reading only its own scan, and all of them share
// one set of coefficient arrays through libjpeg's replaceable memory manager:
// our access routine lets a scan have a row only when the scan before it on
// that component is past the row. The scans then run together, each a little
// behind the one before, and every coefficient is built by exactly the same
// steps in exactly the same order as in a serial decode. The output pass then
// runs in horizontal bands, one libjpeg object each, reading the shared
// coefficients; each band's frame includes one block row above and below it
// so that upsampling sees the same neighbours as in one pass over the whole.
// The output pass reads each block row once, from the top down, so a band
// gives the rows that only it reads back to the kernel as it passes them: the
// coefficients of a large picture (as much memory as the picture itself, for
// the usual 4:2:0 files) shrink while the picture grows, and the decode
// peaks near the size of one of them rather than of both.
#include <jerror.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "jpeg_glue.h"
#include "jpeg_internal.h"
#include "runtime/large_block.h"
#include "runtime/parallel.h"

namespace orvane::io::detail {
namespace {

// Frames with more components go the serial way (as do files with more
// scans than kMaxJpegScans, which the serial decoder refuses).
constexpr int kMaxComponents = 4;
// Block rows a waiting scan lets the scan before it gain before it wakes:
// fewer switches between threads than waking for every row.
constexpr long kWakeAfterRows = 8;
constexpr long kFinished = 1L << 40;
// A band gives its passed block rows back a megabyte or more at a time.
constexpr std::ptrdiff_t kDiscardBlocks =
    (std::ptrdiff_t(1) << 20) / std::ptrdiff_t(sizeof(JBLOCK));

// The coefficient blocks of every component, shared by all objects. The
// memory comes zeroed from the kernel, which is what progressive decoding
// expects of its arrays.
class CoefficientStore {
 public:
  struct Component {
    std::vector<JBLOCKROW> rows;
    JDIMENSION blocks_per_row = 0;
    JDIMENSION block_rows = 0;
  };

  bool Allocate(const jpeg_decompress_struct& frame) {
    std::size_t blocks = 0;
    components_.resize(std::size_t(frame.num_components));
    for (int c = 0; c < frame.num_components; ++c) {
      const jpeg_component_info& info = frame.comp_info[c];
      Component& component = components_[std::size_t(c)];
      component.blocks_per_row = RoundUp(info.width_in_blocks, info.h_samp_factor);
      component.block_rows = RoundUp(info.height_in_blocks, info.v_samp_factor);
      blocks += std::size_t(component.blocks_per_row) * component.block_rows;
    }
    // Zeroed pages from the large-block allocator, in whole huge pages.
    bytes_ = blocks * sizeof(JBLOCK);
    memory_ = static_cast<JBLOCK*>(runtime::MapZeroedPages(bytes_));
    if (memory_ == nullptr) return false;
    JBLOCK* next = memory_;
    for (Component& component : components_) {
      component.rows.resize(component.block_rows);
      for (JDIMENSION r = 0; r < component.block_rows; ++r, next += component.blocks_per_row)
        component.rows[r] = next;
    }
    return true;
  }

  ~CoefficientStore() { runtime::UnmapPages(memory_, bytes_); }

  const Component& Get(int c) const { return components_[std::size_t(c)]; }
  int Count() const { return int(components_.size()); }

 private:
  static JDIMENSION RoundUp(JDIMENSION value, int multiple) {
    return (value + JDIMENSION(multiple) - 1) / JDIMENSION(multiple) * JDIMENSION(multiple);
  }

  std::vector<Component> components_;
  JBLOCK* memory_ = nullptr;
  std::size_t bytes_ = 0;
};

// How far each scan has come on each component, and who waits for it.
struct ScanProgress {
  std::atomic<long> done[kMaxComponents];     // block rows finished
  std::atomic<long> wake_at[kMaxComponents];  // wake waiters once done reaches this
  int previous[kMaxComponents];               // the scan before, on each component; -1 none
  std::mutex mutex;
  std::condition_variable changed;
};

class Pipeline {
 public:
  Pipeline(const JpegLayout& layout, const jpeg_decompress_struct& frame,
           std::chrono::steady_clock::time_point deadline)
      : layout_(layout),
        frame_(frame),
        deadline_(deadline),
        progress_(new ScanProgress[layout.scans.size()]) {}

  const JpegLayout& Layout() const { return layout_; }
  const jpeg_decompress_struct& Frame() const { return frame_; }
  std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
  CoefficientStore& Store() { return store_; }

  // Links each scan to the scan before it on each of its components. False
  // when a scan names a component the frame lacks.
  bool LinkScans() {
    int last[kMaxComponents];
    std::fill(last, last + kMaxComponents, -1);
    for (std::size_t s = 0; s < layout_.scans.size(); ++s) {
      ScanProgress& p = progress_[s];
      for (int c = 0; c < kMaxComponents; ++c) {
        p.done[c] = 0;
        p.wake_at[c] = kFinished;
        p.previous[c] = -1;
      }
      const JpegScan& scan = layout_.scans[s];
      for (int k = 0; k < scan.component_count; ++k) {
        const int c = ComponentIndex(scan.component_ids[k]);
        if (c < 0) return false;
        p.previous[c] = last[c];
        last[c] = int(s);
      }
    }
    return true;
  }

  int ComponentIndex(int id) const {
    for (int c = 0; c < frame_.num_components; ++c)
      if (frame_.comp_info[c].component_id == id) return c;
    return -1;
  }

  // Scan `scan` has finished block rows before `start` of component `c` and
  // needs rows up to `end`: publishes the one, waits for the other. False
  // when the pipeline was abandoned.
  bool Advance(int scan, int c, long start, long end) {
    Publish(scan, c, start);
    const int before = progress_[std::size_t(scan)].previous[c];
    if (before < 0) return !abandoned_;
    ScanProgress& p = progress_[std::size_t(before)];
    if (p.done[c].load() >= end) return !abandoned_;
    const long target = end + kWakeAfterRows;
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
      // Either we see the scan's progress or it sees our wish: both are
      // sequentially consistent, so no wake-up is lost.
      if (target < p.wake_at[c].load()) p.wake_at[c].store(target);
      if (p.done[c].load() >= end || abandoned_) return !abandoned_;
      p.changed.wait(lock);
    }
  }

  void Finish(int scan) {
    ScanProgress& p = progress_[std::size_t(scan)];
    for (int c = 0; c < kMaxComponents; ++c) p.done[c].store(kFinished);
    std::lock_guard<std::mutex> lock(p.mutex);
    p.changed.notify_all();
  }

  void Abandon() {
    abandoned_ = true;
    for (std::size_t s = 0; s < layout_.scans.size(); ++s) {
      std::lock_guard<std::mutex> lock(progress_[s].mutex);
      progress_[s].changed.notify_all();
    }
  }

  bool Abandoned() const { return abandoned_; }

  // The header of a DC scan of every component, each with the DC table its
  // own first DC scan names. False when a component has no DC scan.
  bool MakePlaceholder() {
    const int n = frame_.num_components;
    placeholder_ = {0xFF, 0xDA, 0, std::uint8_t(6 + 2 * n), std::uint8_t(n)};
    for (int c = 0; c < n; ++c) {
      int table = -1;
      for (const JpegScan& scan : layout_.scans) {
        if (scan.ss != 0) continue;
        for (int k = 0; k < scan.component_count && table < 0; ++k) {
          if (ComponentIndex(scan.component_ids[k]) == c) {
            // The selectors follow the component's id in the scan header.
            table = scan.header.data[5 + 2 * k + 1] >> 4;
          }
        }
        if (table >= 0) break;
      }
      if (table < 0) return false;
      placeholder_.push_back(std::uint8_t(frame_.comp_info[c].component_id));
      placeholder_.push_back(std::uint8_t(table << 4));
    }
    placeholder_.insert(placeholder_.end(), {0, 0, 0});
    return true;
  }
  const std::vector<std::uint8_t>& Placeholder() const { return placeholder_; }

 private:
  void Publish(int scan, int c, long rows) {
    ScanProgress& p = progress_[std::size_t(scan)];
    if (rows <= p.done[c].load()) return;
    p.done[c].store(rows);
    if (rows >= p.wake_at[c].load()) {
      std::lock_guard<std::mutex> lock(p.mutex);
      p.wake_at[c].store(kFinished);
      p.changed.notify_all();
    }
  }

  const JpegLayout& layout_;
  const jpeg_decompress_struct& frame_;
  std::chrono::steady_clock::time_point deadline_;
  CoefficientStore store_;
  std::unique_ptr<ScanProgress[]> progress_;
  std::atomic<bool> abandoned_{false};
  std::vector<std::uint8_t> placeholder_;
};

// What our memory-manager routines know about the object calling them.
struct ArrayHandle {
  int component = 0;
};

struct ObjectContext {
  Pipeline* pipeline = nullptr;
  int scan = -1;                               // the scan a scan object reads; -1 for a band object
  bool output_phase = false;                   // a band object past its placeholder scan
  JDIMENSION row_offset[kMaxComponents] = {};  // a band's first block row, per component
  int requests = 0;
  ArrayHandle handles[kMaxComponents];
  // A band object's own block rows, per component: those before own_to that
  // no other band reads. What lies from discarded_to up to the rows its
  // output pass has reached is given back; null when it owns none.
  JDIMENSION own_to[kMaxComponents] = {};
  JBLOCK* discarded_to[kMaxComponents] = {};
  // A band object's placeholder scan writes (nothing, in fact) here.
  std::vector<JCOEF> scratch[kMaxComponents];
  std::vector<JBLOCKROW> scratch_rows[kMaxComponents];
  jpeg_memory_mgr library;  // the library's own routines

  // The rows libjpeg asks for, or null when it must not have them.
  JBLOCKARRAY Rows(int c, JDIMENSION start, JDIMENSION count) {
    const CoefficientStore::Component& component = pipeline->Store().Get(c);
    if (scan < 0 && !output_phase) {
      if (count > scratch_rows[c].size()) return nullptr;
      return scratch_rows[c].data();
    }
    const JDIMENSION first = row_offset[c] + start;
    if (first + count > component.block_rows || first + count < first) return nullptr;
    if (scan >= 0 && !pipeline->Advance(scan, c, long(first), long(first + count))) return nullptr;
    if (output_phase) DiscardPassed(c, component, first);
    return const_cast<JBLOCKARRAY>(component.rows.data() + first);
  }

  void DiscardPassed(int c, const CoefficientStore::Component& component, JDIMENSION reached) {
    const JDIMENSION passed = std::min(reached, own_to[c]);
    if (discarded_to[c] == nullptr || passed == 0) return;
    JBLOCK* end = component.rows[passed - 1] + component.blocks_per_row;
    if (end - discarded_to[c] < kDiscardBlocks && passed < own_to[c]) return;
    discarded_to[c] = static_cast<JBLOCK*>(runtime::DiscardPages(discarded_to[c], end));
  }

  // Registers a coefficient array libjpeg requests; false when it is not
  // the one the store holds for that component.
  ArrayHandle* Request(JDIMENSION blocks_per_row, JDIMENSION block_rows, JDIMENSION max_access) {
    const int c = requests++;
    if (c >= pipeline->Store().Count()) return nullptr;
    const CoefficientStore::Component& component = pipeline->Store().Get(c);
    if (blocks_per_row != component.blocks_per_row ||
        row_offset[c] + block_rows > component.block_rows) {
      return nullptr;
    }
    if (scan < 0) {
      scratch[c].resize(std::size_t(blocks_per_row) * max_access * DCTSIZE2);
      scratch_rows[c].resize(max_access);
      for (JDIMENSION r = 0; r < max_access; ++r) {
        scratch_rows[c][r] = reinterpret_cast<JBLOCKROW>(
            scratch[c].data() + std::size_t(r) * blocks_per_row * DCTSIZE2);
      }
    }
    handles[c].component = c;
    return &handles[c];
  }
};

ObjectContext& ContextOf(j_common_ptr cinfo) {
  return *static_cast<ObjectContext*>(cinfo->client_data);
}

// The three memory-manager routines we replace. They end in libjpeg's error
// exit when something is wrong; by then no C++ object of ours is alive in
// these frames.
jvirt_barray_ptr RequestArray(j_common_ptr cinfo, int, boolean, JDIMENSION blocks_per_row,
                              JDIMENSION block_rows, JDIMENSION max_access) {
  ArrayHandle* handle = ContextOf(cinfo).Request(blocks_per_row, block_rows, max_access);
  if (!handle) {
    cinfo->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
    (*cinfo->err->error_exit)(cinfo);
  }
  return reinterpret_cast<jvirt_barray_ptr>(handle);
}

void RealizeArrays(j_common_ptr cinfo) { (*ContextOf(cinfo).library.realize_virt_arrays)(cinfo); }

JBLOCKARRAY AccessArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start,
                        JDIMENSION count, boolean) {
  const int c = reinterpret_cast<ArrayHandle*>(array)->component;
  JBLOCKARRAY rows = ContextOf(cinfo).Rows(c, start, count);
  if (!rows) {
    cinfo->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
    (*cinfo->err->error_exit)(cinfo);
  }
  return rows;
}

// A libjpeg object whose coefficient arrays are the pipeline's.
class SharedObject {
 public:
  SharedObject(Pipeline& pipeline, int scan) {
    context_.pipeline = &pipeline;
    context_.scan = scan;
    InitJpegErrors(cinfo_, errors_);
    errors_.deadline = pipeline.Deadline();
    // A band object reads a scan without data on purpose.
    errors_.end_is_error = scan >= 0;
  }
  ~SharedObject() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;

  bool Create(std::vector<JpegSegment> segments) {
    if (!(created_ = JpegCreate(&cinfo_))) return false;
    cinfo_.client_data = &context_;
    context_.library = *cinfo_.mem;
    cinfo_.mem->request_virt_barray = RequestArray;
    cinfo_.mem->realize_virt_arrays = RealizeArrays;
    cinfo_.mem->access_virt_barray = AccessArray;
    source_.segments = std::move(segments);
    UseSegmentSource(cinfo_, source_);
    return JpegReadHeader(&cinfo_);
  }

  jpeg_decompress_struct* Get() { return &cinfo_; }
  ObjectContext& Context() { return context_; }

 private:
  jpeg_decompress_struct cinfo_{};
  JpegErrors errors_{};
  JpegSegmentSource source_;
  ObjectContext context_;
  bool created_ = false;
};

// Reads scan `s` into the shared arrays.
void DecodeScan(Pipeline& pipeline, int s) {
  const JpegLayout& layout = pipeline.Layout();
  std::vector<JpegSegment> segments = layout.header;
  for (int t = 0; t <= s; ++t) {
    const JpegScan& scan = layout.scans[std::size_t(t)];
    segments.insert(segments.end(), scan.tables.begin(), scan.tables.end());
  }
  const JpegScan& scan = layout.scans[std::size_t(s)];
  segments.push_back(scan.header);
  segments.push_back(scan.data);
  bool ok = false;
  try {
    SharedObject object(pipeline, s);
    ok = object.Create(std::move(segments)) && JpegReadCoefficients(object.Get());
  } catch (...) {
    ok = false;
  }
  if (!ok) pipeline.Abandon();
  pipeline.Finish(s);
}

bool IsSegment(const JpegSegment& segment, std::uint8_t marker) {
  return segment.size >= 2 && segment.data[1] == marker;
}

// Decodes the picture rows of iMCU rows [a, b) into the picture.
bool DecodeBand(Pipeline& pipeline, const JpegPixels& pixels, UprightPicture& picture, int a,
                int b) {
  const jpeg_decompress_struct& frame = pipeline.Frame();
  const JpegLayout& layout = pipeline.Layout();
  const int total = int(frame.total_iMCU_rows);
  const int rows_per_imcu = frame.max_v_samp_factor * DCTSIZE;
  const int height = int(frame.image_height);
  // One iMCU row of context above and below, where the picture has one.
  const int s = a > 0 ? a - 1 : 0;
  const int e = b < total ? b + 1 : total;
  const int frame_height = e == total ? height - s * rows_per_imcu : (e - s) * rows_per_imcu;

  // The header with the frame's height set to the band's. Restart intervals
  // are left out: the placeholder scan reads no data.
  const JpegSegment& sof = layout.header[std::size_t(layout.sof_index)];
  std::vector<std::uint8_t> band_sof(sof.data, sof.data + sof.size);
  band_sof[5] = std::uint8_t(frame_height >> 8);
  band_sof[6] = std::uint8_t(frame_height);
  std::vector<JpegSegment> segments;
  for (std::size_t i = 0; i < layout.header.size(); ++i) {
    if (int(i) == layout.sof_index) {
      segments.push_back({band_sof.data(), band_sof.size()});
    } else if (!IsSegment(layout.header[i], 0xDD)) {
      segments.push_back(layout.header[i]);
    }
  }
  // Every table the scans define, so that the placeholder scan finds its
  // own; then the placeholder: a DC scan of all components with no data.
  // libjpeg finds the end at once and skips the scan, which is all this
  // object needs to reach its output pass with every component's
  // quantisation table in place.
  for (const JpegScan& scan : layout.scans)
    for (const JpegSegment& table : scan.tables)
      if (!IsSegment(table, 0xDD)) segments.push_back(table);
  segments.push_back({pipeline.Placeholder().data(), pipeline.Placeholder().size()});
  static const std::uint8_t kEoi[2] = {0xFF, 0xD9};
  segments.push_back({kEoi, 2});

  SharedObject object(pipeline, -1);
  for (int c = 0; c < frame.num_components; ++c) {
    const int v = frame.comp_info[c].v_samp_factor;
    ObjectContext& context = object.Context();
    context.row_offset[c] = JDIMENSION(s * v);
    // The iMCU rows next to another band are that band's context too.
    const CoefficientStore::Component& component = pipeline.Store().Get(c);
    const JDIMENSION own_from = JDIMENSION((a == 0 ? 0 : a + 1) * v);
    const JDIMENSION own_to =
        b == total ? component.block_rows : std::min(component.block_rows, JDIMENSION((b - 1) * v));
    if (own_to > own_from) {
      context.own_to[c] = own_to;
      context.discarded_to[c] = component.rows[own_from];
    }
  }
  if (!object.Create(std::move(segments))) return false;
  jpeg_decompress_struct* cinfo = object.Get();
  if (int(cinfo->image_height) != frame_height || cinfo->image_width != frame.image_width) {
    return false;
  }
  cinfo->buffered_image = TRUE;
  // Block smoothing only guesses coefficients a file never sent; the files
  // taken here send them all (see the check below), as the serial decode
  // then knows.
  cinfo->do_block_smoothing = FALSE;
  cinfo->out_color_space = pixels.cmyk ? JCS_CMYK : JCS_EXT_BGR;
  if (!JpegStartDecompress(cinfo) || !JpegConsumeAll(cinfo)) return false;
  object.Context().output_phase = true;
  if (!JpegStartOutput(cinfo)) return false;
  RowWriter writer(picture);
  const int first = a * rows_per_imcu;
  const int count = std::min(b * rows_per_imcu, height) - first;
  return ReadJpegRows(cinfo, pixels, writer, (a - s) * rows_per_imcu, first, count);
}

// True when, after the last scan, every component has its DC and first nine
// AC coefficients complete (their last scan's Al is 0). Only then does
// libjpeg's serial decode skip block smoothing, as our band objects do.
bool SendsEveryLowCoefficient(const JpegLayout& layout, const Pipeline& pipeline, int components) {
  constexpr int kSmoothed = 10;
  int last_al[kMaxComponents][kSmoothed];
  for (auto& row : last_al) std::fill(row, row + kSmoothed, -1);
  for (const JpegScan& scan : layout.scans) {
    for (int k = 0; k < scan.component_count; ++k) {
      const int c = pipeline.ComponentIndex(scan.component_ids[k]);
      for (int i = std::max(scan.ss, 0); i <= std::min(scan.se, kSmoothed - 1); ++i)
        last_al[c][i] = scan.al;
    }
  }
  for (int c = 0; c < components; ++c)
    for (int i = 0; i < kSmoothed; ++i)
      if (last_al[c][i] != 0) return false;
  return true;
}

}  // namespace

bool DecodeJpegPipelined(const JpegLayout& layout, const JpegPixels& pixels,
                         std::chrono::steady_clock::time_point deadline, UprightPicture& picture) {
  if (!layout.complete || layout.frame_marker != 0xC2 || layout.scans.empty() ||
      layout.scans.size() > std::size_t(kMaxJpegScans)) {
    return false;
  }
  // The frame as libjpeg reads it: sizes of components and block rows.
  JpegErrors errors;
  jpeg_decompress_struct frame{};
  InitJpegErrors(frame, errors);
  JpegSegmentSource source;
  source.segments = layout.header;
  const JpegScan& first_scan = layout.scans.front();
  source.segments.insert(source.segments.end(), first_scan.tables.begin(), first_scan.tables.end());
  source.segments.push_back(first_scan.header);
  if (!JpegCreate(&frame)) return false;
  UseSegmentSource(frame, source);
  bool ok = JpegReadHeader(&frame) && frame.num_components <= kMaxComponents &&
            frame.image_width == JDIMENSION(picture.StoredWidth()) &&
            frame.image_height == JDIMENSION(picture.StoredHeight());
  try {
    if (ok) {
      Pipeline pipeline(layout, frame, deadline);
      ok = pipeline.LinkScans() &&
           SendsEveryLowCoefficient(layout, pipeline, frame.num_components) &&
           pipeline.MakePlaceholder() && pipeline.Store().Allocate(frame);
      if (ok) {
        // Every scan but the first on its own thread, the first on this one.
        std::vector<std::thread> threads;
        try {
          for (int s = 1; s < int(layout.scans.size()); ++s)
            threads.emplace_back(DecodeScan, std::ref(pipeline), s);
        } catch (const std::exception&) {
          pipeline.Abandon();
          for (int s = int(threads.size()) + 1; s < int(layout.scans.size()); ++s)
            pipeline.Finish(s);
        }
        DecodeScan(pipeline, 0);
        for (std::thread& thread : threads) thread.join();
        ok = !pipeline.Abandoned();
      }
      if (ok) {
        const int total = int(frame.total_iMCU_rows);
        const int bands = std::max(1, std::min(runtime::WorkerCount(), total));
        std::atomic<bool> failed{false};
        runtime::ParallelFor(bands, 1, 0, [&](int begin, int end) {
          for (int band = begin; band < end && !failed; ++band) {
            if (!DecodeBand(pipeline, pixels, picture, int(long(total) * band / bands),
                            int(long(total) * (band + 1) / bands))) {
              failed = true;
            }
          }
        });
        ok = !failed;
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  jpeg_destroy_decompress(&frame);
  return ok;
}

}  // namespace orvane::io::detail
