// Building and running the Little CMS transform from an embedded profile to
// sRGB. A profile that would change nothing is recognised by running the
// transform over a lattice of colours, not by its name: there are many sRGB
// profiles in circulation, and none of them should change a pixel.
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "color_profile_internal.h"
#include "core/messages.h"
#include "messages.h"

namespace orvane::io::detail {

// Little CMS runs every converter in a context of its own, whose memory
// plugin charges each block to the converter's account and refuses one that
// would take the account past kMaxProfileMemory. Several converters may
// work at once (one per picture loading), each on its own account.
struct ColorConverter::Memory {
  std::atomic<std::size_t> used{0};
  std::atomic<bool> refused{false};
  cmsContext context = nullptr;

  ~Memory() {
    if (context) cmsDeleteContext(context);
  }
};

namespace {

using Account = std::atomic<std::size_t>;

// Each block starts with its size and the account it was charged to (none
// for the context's own first block, which Little CMS allocates before the
// context exists to name the account).
struct alignas(16) BlockHeader {
  std::size_t size;
  ColorConverter::Memory* memory;
};

ColorConverter::Memory* MemoryOf(cmsContext context) {
  return static_cast<ColorConverter::Memory*>(cmsGetContextUserData(context));
}

void* Allocate(cmsContext context, cmsUInt32Number size) {
  ColorConverter::Memory* memory = MemoryOf(context);
  if (memory) {
    const std::size_t before = memory->used.fetch_add(size);
    if (before + size > kMaxProfileMemory) {
      memory->used.fetch_sub(size);
      memory->refused = true;
      return nullptr;
    }
  }
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    if (memory) memory->used.fetch_sub(size);
    return nullptr;
  }
  header->size = size;
  header->memory = memory;
  return header + 1;
}

void Free(cmsContext, void* block) {
  if (!block) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  if (header->memory) header->memory->used.fetch_sub(header->size);
  std::free(header);
}

void* Reallocate(cmsContext context, void* block, cmsUInt32Number size) {
  if (!block) return Allocate(context, size);
  const BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  void* moved = Allocate(context, size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min<std::size_t>(header->size, size));
  Free(context, block);
  return moved;
}

cmsPluginMemHandler kMemoryPlugin = {
    {cmsPluginMagicNumber, 2060, cmsPluginMemHandlerSig, nullptr},
    Allocate,
    Free,
    Reallocate,
    nullptr,
    nullptr,
    nullptr,
};

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

const char* SpaceName(std::uint32_t space) {
  switch (space) {
    case cmsSigGrayData:
      return "grey";
    case cmsSigRgbData:
      return "RGB";
    case cmsSigCmykData:
      return "CMYK";
    default:
      return "other";
  }
}

const char* ModelName(PixelModel model) {
  switch (model) {
    case PixelModel::Gray:
      return "grey";
    case PixelModel::Rgb:
      return "RGB";
    case PixelModel::Cmyk:
    case PixelModel::InvertedCmyk:
      return "CMYK";
  }
  return "other";
}

// A grey picture's rows are blue, green, red with equal channels: the grey
// profile reads the first byte of each pixel and skips the other two.
constexpr cmsUInt32Number kGrayInBgr =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

// True when the transform moves no value of a lattice through the whole
// cube (every 8-bit level on each axis for grey) by more than one level.
bool ChangesNothing(cmsHTRANSFORM transform, bool gray) {
  std::vector<std::uint8_t> in;
  if (gray) {
    for (int v = 0; v < 256; ++v) in.insert(in.end(), {std::uint8_t(v), 0, 0});
  } else {
    // 18 levels a side, 0 and 255 included, so that the darkest steps near
    // black, where curves differ most, are covered.
    constexpr int kSteps = 18;
    for (int b = 0; b < kSteps; ++b)
      for (int g = 0; g < kSteps; ++g)
        for (int r = 0; r < kSteps; ++r) {
          in.insert(in.end(),
                    {std::uint8_t(b * 255 / (kSteps - 1)), std::uint8_t(g * 255 / (kSteps - 1)),
                     std::uint8_t(r * 255 / (kSteps - 1))});
        }
  }
  std::vector<std::uint8_t> out(in.size());
  cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
  for (std::size_t i = 0; i < in.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      const int expected = gray ? in[i] : in[i + std::size_t(c)];
      if (std::abs(int(out[i + std::size_t(c)]) - expected) > 1) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<ColorConverter> ColorConverter::Create(const std::uint8_t* icc, std::size_t size,
                                                       PixelModel model, std::string& problem) {
  problem.clear();
  if (size > kMaxProfileBytes) {
    problem = msg::ProfileTooLarge(kMaxProfileBytes);
    return nullptr;
  }
  std::unique_ptr<ColorConverter> converter(new ColorConverter());
  Memory& memory = *converter->memory_;
  memory.context = cmsCreateContext(&kMemoryPlugin, &memory);
  if (!memory.context) {
    problem = msg::ProfileNotReadable();
    return nullptr;
  }
  const auto unreadable = [&] {
    return memory.refused ? msg::ProfileNeedsTooMuchMemory(kMaxProfileMemory)
                          : msg::ProfileNotReadable();
  };
  Profile source(cmsOpenProfileFromMemTHR(memory.context, icc, cmsUInt32Number(size)));
  if (!source) {
    problem = unreadable();
    return nullptr;
  }
  // The header's colour space is whatever four bytes the file holds, often none of the values
  // of Little CMS's enumeration, which C++ does not allow an enumeration to hold: it is kept as
  // the number it is.
  const std::uint32_t space = cmsGetColorSpace(source.get());
  cmsUInt32Number input_format = 0;
  bool gray = false;
  if (model == PixelModel::Cmyk || model == PixelModel::InvertedCmyk) {
    if (space == cmsSigCmykData)
      input_format = model == PixelModel::Cmyk ? TYPE_CMYK_8 : TYPE_CMYK_8_REV;
  } else if (space == cmsSigRgbData) {
    input_format = TYPE_BGR_8;
  } else if (space == cmsSigGrayData && model == PixelModel::Gray) {
    input_format = kGrayInBgr;
    gray = true;
  }
  if (input_format == 0) {
    problem = msg::ProfileForOtherPixels(SpaceName(space), ModelName(model));
    return nullptr;
  }
  Profile srgb(cmsCreate_sRGBProfileTHR(memory.context));
  if (!srgb) {
    problem = unreadable();
    return nullptr;
  }
  const bool perceptual = cmsIsCLUT(source.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
  const cmsUInt32Number intent = perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
  const cmsUInt32Number flags =
      cmsFLAGS_NOCACHE | (perceptual ? 0 : cmsFLAGS_BLACKPOINTCOMPENSATION);
  converter->transform_ = cmsCreateTransformTHR(memory.context, source.get(), input_format,
                                                srgb.get(), TYPE_BGR_8, intent, flags);
  if (!converter->transform_) {
    problem = unreadable();
    return nullptr;
  }
  if (input_format != TYPE_CMYK_8 && input_format != TYPE_CMYK_8_REV &&
      ChangesNothing(converter->transform_, gray)) {
    return nullptr;
  }
  return converter;
}

ColorConverter::ColorConverter() : memory_(new Memory) {}

ColorConverter::~ColorConverter() {
  // The profiles are closed by now; the transform goes before its context.
  if (transform_) cmsDeleteTransform(transform_);
}

void ColorConverter::ConvertBgr(std::uint8_t* pixels, std::size_t count) const {
  // Little CMS reads each pixel before it writes it, and both layouts take
  // three bytes a pixel, so the conversion can run in place.
  cmsDoTransform(transform_, pixels, pixels, cmsUInt32Number(count));
}

void ColorConverter::ConvertCmyk(const std::uint8_t* cmyk, std::uint8_t* bgr,
                                 std::size_t count) const {
  cmsDoTransform(transform_, cmyk, bgr, cmsUInt32Number(count));
}

}  // namespace orvane::io::detail
