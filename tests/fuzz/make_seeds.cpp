// Makes the seed corpora of the fuzz targets, so that the repository keeps no sample files:
// a folder per target, each with small valid inputs of every kind its parser reads. The
// pictures are made with the same codec libraries, our own writers and Qt's, at a few pixels
// a side so that mutating them stays cheap.
//
// Usage: fuzz_make_seeds OUTPUT-FOLDER RESOURCES-FOLDER
// Each target's folder is emptied and written again; OUTPUT-FOLDER/files holds the files that
// the command-line seeds name.
#include <gif_lib.h>
#include <lcms2.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "color_profile_internal.h"
#include "icc_profiles.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"
#include "picture_input.h"
#include "platform/message_wire.h"
#include "webp_tiff_pictures.h"

namespace orvane::fuzz {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

Bytes Join(std::initializer_list<std::string_view> lines) {
  Bytes out;
  for (std::string_view line : lines) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
  }
  return out;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One target's corpus folder.
class Corpus {
 public:
  Corpus(const fs::path& root, const std::string& name) : folder_(root / name) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void Add(const std::string& name, const Bytes& bytes) const {
    testing::WriteFile((folder_ / name).string(), bytes);
  }

 private:
  fs::path folder_;
};

// ---- ICC profiles, made with Little CMS ----

using testing::Profile;

Bytes Save(const Profile& profile) { return testing::SaveProfile(profile); }

Bytes SrgbProfile() { return Save(Profile(cmsCreate_sRGBProfile())); }

Bytes GrayProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return Save(profile);
}

// Display P3's primaries with a plain gamma: a matrix-shaper profile that is not sRGB, so that
// the pixels really go through a conversion.
Bytes WideRgbProfile() {
  return Save(testing::RgbProfile(testing::kD65, testing::kDisplayP3Primaries,
                                  cmsBuildGamma(nullptr, 2.2)));
}

// A printer profile of the smallest kind: CMYK to Lab and back through lookup tables of two
// grid points, in version 2's lut16 form, as many printer profiles still are.
Bytes CmykProfile() {
  Profile profile(cmsCreateProfilePlaceholder(nullptr));
  cmsSetProfileVersion(profile.get(), 2.1);
  cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
  cmsSetColorSpace(profile.get(), cmsSigCmykData);
  cmsSetPCS(profile.get(), cmsSigLabData);
  cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());

  // Lab (16-bit encoding) of every corner of the CMYK cube: ink darkens, cyan pulls to
  // green-blue, magenta to red, yellow to yellow.
  std::vector<cmsUInt16Number> to_lab;
  for (int corner = 0; corner < 16; ++corner) {
    const double c = corner >> 3 & 1, m = corner >> 2 & 1, y = corner >> 1 & 1, k = corner & 1;
    const double lightness = 100 * (1 - 0.9 * k) * (1 - 0.25 * (c + m + y));
    const double a = 60 * m - 40 * c, b = 70 * y - 50 * c;
    to_lab.push_back(cmsUInt16Number(lightness / 100 * 65535));
    to_lab.push_back(cmsUInt16Number((a + 128) * 257));
    to_lab.push_back(cmsUInt16Number((b + 128) * 257));
  }
  cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
  cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, to_lab.data()));
  cmsWriteTag(profile.get(), cmsSigAToB0Tag, a2b);
  cmsPipelineFree(a2b);

  std::vector<cmsUInt16Number> to_cmyk;
  for (int corner = 0; corner < 8; ++corner) {
    const cmsUInt16Number dark = (corner >> 2 & 1) ? 0 : 0xFFFF;
    to_cmyk.insert(to_cmyk.end(), {cmsUInt16Number((corner & 1) * 0x8000),
                                   cmsUInt16Number((corner >> 1 & 1) * 0x8000), 0, dark});
  }
  cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 4);
  cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 4, to_cmyk.data()));
  cmsWriteTag(profile.get(), cmsSigBToA0Tag, b2a);
  cmsPipelineFree(b2a);
  return Save(profile);
}

// ---- Pictures ----

Bytes Saved(const core::Bitmap& picture, const fs::path& work, const std::string& name) {
  const std::string path = (work / name).string();
  io::SaveImageByExtension(picture, path);
  return testing::ReadFile(path);
}

// Empty when Qt has no writer for the format here (WebP and TIFF come with a plug-in).
Bytes QtWritten(
    const QImage& image, const char* format, int quality = -1, int compression = -1,
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (compression >= 0) writer.setCompression(compression);
  writer.setTransformation(transformation);
  if (!writer.write(image)) return {};
  return Bytes(bytes.begin(), bytes.end());
}

QImage ToQImage(const core::Bitmap& picture, QImage::Format format) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const int alpha = (x * 40 + y * 25) % 256;
      image.setPixel(x, y, qRgba(p[x * 3 + 2], p[x * 3 + 1], p[x * 3], alpha));
    }
  }
  return image.convertToFormat(format);
}

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP with a 40-byte header around the given palette (or bit masks) and pixel bytes; a
// negative height stores the rows top down.
Bytes Bmp(int width, int height, int bits, std::uint32_t compression, const Bytes& table,
          const Bytes& pixels) {
  Bytes b = {'B', 'M'};
  const std::uint32_t offset = 14 + 40 + std::uint32_t(table.size());
  Put32(b, offset + std::uint32_t(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, std::uint32_t(width));
  Put32(b, std::uint32_t(height));
  Put16(b, 1);
  Put16(b, std::uint32_t(bits));
  Put32(b, compression);
  Put32(b, std::uint32_t(pixels.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, bits <= 8 ? std::uint32_t(table.size() / 4) : 0);
  Put32(b, 0);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// An icon directory of one entry whose image is a PNG, as icons of 256 pixels are stored.
Bytes IconWithPng(const Bytes& png, int side) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 1);
  b.insert(b.end(), {std::uint8_t(side), std::uint8_t(side), 0, 0});
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, std::uint32_t(png.size()));
  Put32(b, 22);
  b.insert(b.end(), png.begin(), png.end());
  return b;
}

// An interlaced frame inside a larger screen, with a transparent colour and a second frame
// after it: the parts of a GIF our writer never produces.
Bytes InterlacedGif() {
  Bytes out;
  int error = 0;
  GifFileType* gif = testing::OpenGifInto(&out, &error);
  const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 200, 90}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 8, 8, 2, 0, map);
  GraphicsControlBlock control{};
  control.TransparentColor = 3;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  EGifPutImageDesc(gif, 1, 1, 6, 6, true, nullptr);
  for (int y = 0; y < 6; ++y) {
    GifPixelType row[6];
    for (int x = 0; x < 6; ++x) row[x] = GifPixelType((x + y) % 4);
    EGifPutLine(gif, row, 6);
  }
  EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr);
  for (int y = 0; y < 2; ++y) {
    GifPixelType row[2] = {1, 2};
    EGifPutLine(gif, row, 2);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// The orientation block in big-endian order, as some cameras write it.
Bytes BigEndianOrientation(int value) {
  return {'M',  'M',
          0,    42,
          0,    0,
          0,    8,  // header, first directory at 8
          0,    1,  // one entry:
          0x01, 0x12,
          0,    3,
          0,    0,
          0,    1,  // orientation, a SHORT,
          0,    std::uint8_t(value),
          0,    0,  // its value
          0,    0,
          0,    0};  // no next directory
}

void MakePictureSeeds(const fs::path& root, const fs::path& work) {
  const Corpus corpus(root, "picture_loader");
  auto add = [&](const std::string& name, PictureInput input, const Bytes& body,
                 bool auto_orient = true) {
    if (body.empty()) return;  // a format Qt cannot write here
    Bytes seed = {FirstByte(input, auto_orient)};
    seed.insert(seed.end(), body.begin(), body.end());
    corpus.Add(name, seed);
  };
  const core::Bitmap photo = testing::Photo(16, 12);
  const core::Bitmap small = testing::Photo(6, 5, 3);
  const Bytes srgb = SrgbProfile(), gray = GrayProfile(), wide = WideRgbProfile(),
              cmyk = CmykProfile();

  // BMP: our writer's 24 bits, Qt's palette and one-bit files, and by hand the compressed and
  // top-down variants.
  add("bmp-24", PictureInput::Bmp, Saved(small, work, "a.bmp"));
  add("bmp-8-palette", PictureInput::Bmp,
      QtWritten(ToQImage(small, QImage::Format_Indexed8), "bmp"));
  add("bmp-1", PictureInput::Bmp, QtWritten(ToQImage(small, QImage::Format_Mono), "bmp"));
  const Bytes two_colors = {0, 0, 0, 0, 255, 128, 0, 0};
  add("bmp-rle8", PictureInput::Bmp, Bmp(4, 2, 8, 1, two_colors, {4, 1, 0, 0, 2, 0, 2, 1, 0, 1}));
  Bytes masks;
  for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) Put32(masks, mask);
  add("bmp-16-bitfields", PictureInput::Bmp,
      Bmp(2, 2, 16, 3, masks, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}));
  add("bmp-4-top-down", PictureInput::Bmp,
      Bmp(3, -2, 4, 0, two_colors, {0x01, 0x00, 0, 0, 0x10, 0x10, 0, 0}));

  add("ico-32", PictureInput::Icon, QtWritten(ToQImage(small, QImage::Format_ARGB32), "ico"));
  testing::PngOptions rgba;
  rgba.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  add("ico-png", PictureInput::Icon, IconWithPng(testing::EncodePng(small, rgba), 6));

  // JPEG: the layouts cameras and editors write, with their metadata.
  testing::JpegOptions jpeg;
  jpeg.quality = 50;
  jpeg.exif = testing::ExifPayload(testing::OrientationTiff(6));
  jpeg.icc = srgb;
  add("jpeg-420-exif6-srgb", PictureInput::Jpeg, testing::EncodeJpeg(photo, jpeg));
  add("jpeg-420-exif6-as-stored", PictureInput::Jpeg, testing::EncodeJpeg(photo, jpeg), false);
  testing::JpegOptions gray_jpeg;
  gray_jpeg.components = 1;
  gray_jpeg.quality = 50;
  gray_jpeg.icc = gray;
  add("jpeg-gray-profile", PictureInput::Jpeg, testing::EncodeJpeg(small, gray_jpeg));
  testing::JpegOptions progressive;
  progressive.h_samp = progressive.v_samp = 1;
  progressive.progressive = true;
  progressive.restart_rows = 1;
  progressive.quality = 50;
  progressive.icc = wide;
  progressive.icc_piece = 200;  // several APP2 pieces
  add("jpeg-444-progressive-restarts-wide", PictureInput::Jpeg,
      testing::EncodeJpeg(photo, progressive));
  testing::JpegOptions adobe;
  adobe.components = 4;
  adobe.quality = 50;
  adobe.icc = cmyk;
  add("jpeg-cmyk-adobe-profile", PictureInput::Jpeg, testing::EncodeJpeg(small, adobe));

  add("gif-ours", PictureInput::Gif, Saved(small, work, "a.gif"));
  add("gif-interlaced-transparent", PictureInput::Gif, InterlacedGif());

  // PNG: every colour type, the packed depths, sixteen bits, interlacing, and metadata before
  // and after the pixels.
  testing::PngOptions rgb;
  rgb.exif = testing::OrientationTiff(8);
  rgb.icc = wide;
  add("png-rgb-exif8-wide", PictureInput::Png, testing::EncodePng(small, rgb));
  testing::PngOptions palette;
  palette.color_type = PNG_COLOR_TYPE_PALETTE;
  palette.bit_depth = 4;
  palette.trns = true;
  add("png-palette4-trns", PictureInput::Png, testing::EncodePng(small, palette));
  testing::PngOptions gray16;
  gray16.color_type = PNG_COLOR_TYPE_GRAY;
  gray16.bit_depth = 16;
  gray16.interlaced = true;
  gray16.icc = gray;
  add("png-gray16-interlaced", PictureInput::Png, testing::EncodePng(small, gray16));
  testing::PngOptions gray_alpha;
  gray_alpha.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
  add("png-gray-alpha", PictureInput::Png, testing::EncodePng(small, gray_alpha));
  rgba.exif = testing::OrientationTiff(5);
  rgba.exif_after_pixels = true;
  add("png-rgba-exif5-late", PictureInput::Png, testing::EncodePng(small, rgba));
  add("png-ours", PictureInput::Png, Saved(small, work, "a.png"));

  const QImage translucent = ToQImage(small, QImage::Format_ARGB32);
  add("webp-lossy", PictureInput::WebP, QtWritten(translucent, "webp", 50));
  add("webp-lossless", PictureInput::WebP, QtWritten(translucent, "webp", 100));
  add("tiff-rotated", PictureInput::Tiff,
      QtWritten(ToQImage(small, QImage::Format_RGB32), "tiff", -1, 0,
                QImageIOHandler::TransformationRotate90));
  add("tiff-lzw-alpha", PictureInput::Tiff, QtWritten(translucent, "tiff", -1, 1));
  // The layouts the readers take apart themselves, and those left to libtiff's conversion.
  testing::WebpOptions webp_wide;
  webp_wide.icc = wide;
  add("webp-icc", PictureInput::WebP, testing::EncodeWebp(small, webp_wide));
  testing::WebpOptions webp_alpha;
  webp_alpha.alpha = true;
  add("webp-animated", PictureInput::WebP,
      testing::EncodeWebpAnimation(
          16, 12,
          {{testing::EncodeWebp(small, webp_alpha), 2, 4}, {testing::EncodeWebp(photo), 0, 0}}));
  const auto channel = [&](int x, int y, int s) {
    return unsigned(photo.ScanLine(y)[3 * x + 2 - s % 3]);
  };
  const auto tiff = [&](std::uint16_t photometric, int samples, int bits) {
    testing::TiffOptions o;
    o.width = photo.Width(), o.height = photo.Height();
    o.photometric = photometric, o.samples = samples, o.bits = bits;
    return o;
  };
  testing::TiffOptions planar16 = tiff(PHOTOMETRIC_RGB, 3, 16);
  planar16.planar = true;
  planar16.compression = COMPRESSION_ADOBE_DEFLATE;
  planar16.orientation = 8;
  add("tiff-planar16-deflate-turned", PictureInput::Tiff, testing::EncodeTiff(planar16, channel));
  testing::TiffOptions tiled = tiff(PHOTOMETRIC_RGB, 4, 8);
  tiled.tile = 16;
  tiled.extra = EXTRASAMPLE_ASSOCALPHA;
  tiled.icc = wide;
  add("tiff-tiled-rgba-icc", PictureInput::Tiff, testing::EncodeTiff(tiled, channel));
  testing::TiffOptions indexed = tiff(PHOTOMETRIC_PALETTE, 1, 4);
  for (int i = 0; i < 48; ++i) indexed.colormap.push_back(std::uint16_t(i * 1365));
  add("tiff-palette4", PictureInput::Tiff, testing::EncodeTiff(indexed, channel));
  testing::TiffOptions fax = tiff(PHOTOMETRIC_MINISWHITE, 1, 1);
  fax.compression = COMPRESSION_CCITTFAX4;
  add("tiff-fax", PictureInput::Tiff, testing::EncodeTiff(fax, channel));
  testing::TiffOptions grey = tiff(PHOTOMETRIC_MINISBLACK, 2, 16);
  grey.icc = gray;
  grey.pages = 2;
  add("tiff-grey16-alpha-pages", PictureInput::Tiff, testing::EncodeTiff(grey, channel));
  testing::TiffOptions separated = tiff(PHOTOMETRIC_SEPARATED, 4, 8);
  separated.rows_per_strip = 5;
  separated.compression = COMPRESSION_LZW;
  add("tiff-cmyk", PictureInput::Tiff, testing::EncodeTiff(separated, channel));

  // HEIF of both codecs and JPEG XL of both kinds, with what phones put in them: a turn, a
  // wide-gamut description, deeper samples, alpha, an EXIF block.
  testing::HeifOptions heic;
  heic.orientation = 6;
  heic.icc = wide;
  heic.exif = testing::OrientationTiff(6);
  heic.quality = 50;
  add("heic-turned-wide-exif", PictureInput::Heic, testing::EncodeHeif(photo, heic));
  testing::HeifOptions heic_deep;
  heic_deep.bit_depth = 10;
  heic_deep.alpha = true;
  heic_deep.orientation = 4;
  heic_deep.quality = 50;
  add("heic-10-alpha-flipped", PictureInput::Heic, testing::EncodeHeif(small, heic_deep));
  testing::HeifOptions avif;
  avif.avif = true;
  avif.nclx_primaries = 12;
  avif.quality = 50;
  add("avif-nclx-p3", PictureInput::Avif, testing::EncodeHeif(photo, avif));
  testing::HeifOptions avif_deep;
  avif_deep.avif = true;
  avif_deep.bit_depth = 10;
  avif_deep.chroma = "422";
  add("avif-10-422", PictureInput::Avif, testing::EncodeHeif(small, avif_deep));
  testing::HeifOptions avif_alpha;
  avif_alpha.avif = true;
  avif_alpha.alpha = true;
  add("avif-alpha", PictureInput::Avif, testing::EncodeHeif(small, avif_alpha));
  testing::JxlOptions jxl;
  jxl.orientation = 7;
  add("jxl-lossy-turned", PictureInput::Jxl, testing::EncodeJxl(photo, jxl));
  add("jxl-lossy-as-stored", PictureInput::Jxl, testing::EncodeJxl(photo, jxl), false);
  testing::JxlOptions jxl_lossless;
  jxl_lossless.distance = 0;
  jxl_lossless.container = true;
  jxl_lossless.alpha = true;
  jxl_lossless.icc = wide;
  add("jxl-lossless-container-alpha-wide", PictureInput::Jxl,
      testing::EncodeJxl(small, jxl_lossless));
  testing::JxlOptions jxl_gray;
  jxl_gray.distance = 0;
  jxl_gray.gray = true;
  jxl_gray.bit_depth = 16;
  add("jxl-gray-16", PictureInput::Jxl, testing::EncodeJxl(small, jxl_gray));

  add("exif-6", PictureInput::ExifBlock, testing::ExifPayload(testing::OrientationTiff(6)));
  add("exif-3-big-endian", PictureInput::ExifBlock, testing::ExifPayload(BigEndianOrientation(3)));
  // Two directories: the first holds a string by offset, the second (a thumbnail's, whose
  // orientation does not count) another orientation.
  const Bytes after_first = {'C', 'a', 'n',  'o',  'n', 0,                          // at 38
                             1,   0,   0x12, 0x01, 3,   0, 1, 0, 0, 0, 7, 0, 0, 0,  // at 44
                             0,   0,   0,    0};
  add("exif-two-directories", PictureInput::ExifBlock,
      testing::ExifPayload(
          testing::TiffBlock({{0x010F, 2, 6, 38}, {0x0112, 3, 1, 2}}, 44, after_first)));

  auto profile = [](io::detail::PixelModel model, const Bytes& icc) {
    Bytes b = {std::uint8_t(model)};
    b.insert(b.end(), icc.begin(), icc.end());
    return b;
  };
  using io::detail::PixelModel;
  add("icc-srgb", PictureInput::IccProfile, profile(PixelModel::Rgb, srgb));
  add("icc-wide", PictureInput::IccProfile, profile(PixelModel::Rgb, wide));
  add("icc-gray", PictureInput::IccProfile, profile(PixelModel::Gray, gray));
  add("icc-cmyk", PictureInput::IccProfile, profile(PixelModel::InvertedCmyk, cmyk));
  add("icc-cmyk-for-rgb", PictureInput::IccProfile, profile(PixelModel::Rgb, cmyk));
  // A colour space that no value of Little CMS's enumeration names, with the top bit set.
  Bytes unknown_space = wide;
  unknown_space[16] = 0x9D;
  add("icc-unknown-space", PictureInput::IccProfile, profile(PixelModel::Rgb, unknown_space));
}

// ---- Text and packets ----

void MakeSettingsSeeds(const fs::path& root, const fs::path& resources) {
  const Corpus corpus(root, "settings");
  corpus.Add("resize.ini", testing::ReadFile((resources / "resize.ini").string()));
  corpus.Add("filterpreset.ini", testing::ReadFile((resources / "filterpreset.ini").string()));
  // CR and CR LF line ends, a section repeated in another case, numbers in every notation the
  // reader knows, and levels outside the track bars' range.
  corpus.Add("presets-odd", Text("before=ignored\r\n[Soft]\r\nUseWarp=1\r\nWarpValue=0x7\r\n"
                                 "[ soft ]\rSharpValue=$FF\r; comment\r\nUseSharp = -1 \n"
                                 "[Strong]\nWarpValue=-3\nSharpValue=x10\nWarpX2=true\n[]\n"));
  corpus.Add("sizes-odd", Text("Big=65535x65535\nNone=-1x-1\nHex=$400x$300\n=800x600\n"
                               "Portrait (tall)=1080x2340\n\n"));
  corpus.Add("sizes-not-a-number", Text("Full HD=1920x1080\nBad=wide x tall\n"));
}

void MakeCliSeeds(const fs::path& root, const fs::path& resources) {
  const Corpus corpus(root, "cli_options");
  // A preset file at a known place for --presets; the seeds name it by its full path.
  const fs::path files = root / "files";
  fs::create_directories(files);
  const std::string presets = (files / "filterpreset.ini").string();
  fs::copy_file(resources / "filterpreset.ini", presets, fs::copy_options::overwrite_existing);

  corpus.Add("plain", Join({"-s", "1920x1080", "photo.jpg"}));
  corpus.Add("every-setting", Join({"--size=800x600",
                                    "--mode",
                                    "fit",
                                    "--fill=color",
                                    "--colour",
                                    "#1A2B3C",
                                    "-f",
                                    "mitchell",
                                    "--warp",
                                    "3",
                                    "--warp-boost",
                                    "--sharp=2",
                                    "--always-filter",
                                    "--report",
                                    "--no-auto-orient",
                                    "-j",
                                    "4",
                                    "-o",
                                    "out.png",
                                    "in.bmp"}));
  corpus.Add("several-sources",
             Join({"-s", "original", "-m", "sidecut", "--color", "clNavy", "--no-warp",
                   "--no-sharp", "-o", files.string(), "a.png", "b.gif", "--", "-c.jpg"}));
  corpus.Add("preset-file", Join({"--presets", presets, "--preset", "くっきり", "-s", "640x480",
                                  "--sharp", "7", "x.jpg"}));
  corpus.Add("wallpaper", Join({"--set-wallpaper", "--monitor", "all", "--desktop", "xfce", "-m",
                                "box", "--fill", "frosted", "wall.webp"}));
  // Results that would meet a source or each other, and an output that is its own source.
  corpus.Add("names-that-meet",
             Join({"-s", "10x10", "a.png", "./a.png", "a_HD.png", "sub/../a.gif"}));
  corpus.Add("output-is-source", Join({"-s", "10x10", "-o", "./in.png", "in.png"}));
  corpus.Add("help", Join({"-h"}));
  corpus.Add("version", Join({"--version", "a.png"}));
  corpus.Add("unknown-option", Join({"--bogus", "-s"}));
  corpus.Add("missing-value", Join({"a.png", "--size"}));
}

void MakePendrelSeeds(const fs::path& root) {
  const Corpus corpus(root, "pendrel_args");
  corpus.Add("decimal", Join({"/Kgotefthzc", "12345"}));
  corpus.Add("hex-dollar", Join({"-x", "/Kgotefthzc", "$7FFFFFFF"}));
  corpus.Add("hex-0x-negative", Join({"/Kgotefthzc", "-0xFFFFFFFF"}));
  corpus.Add("tenth-place",
             Join({"1", "2", "3", "4", "5", "6", "7", "8", "9", "/Kgotefthzc", "+0042"}));
  corpus.Add("blanks-and-minimum", Join({"/Kgotefthzc", " \t-2147483648"}));
  corpus.Add("too-large", Join({"/Kgotefthzc", "2147483648", "/Kgotefthzc", "1"}));
  corpus.Add("no-number", Join({"/Kgotefthzc"}));
  corpus.Add("wide-digits", Join({"/Kgotefthzc", "１２３"}));
}

void MakeMessageSeeds(const fs::path& root) {
  const Corpus corpus(root, "message_wire");
  using namespace platform;
  auto add = [&](const std::string& name, const Packet& packet) {
    corpus.Add(name, Bytes(packet.begin(), packet.end()));
  };
  add("post-handle", EncodeRequest({RequestKind::Post, 0x8400, 12345, 0}));
  add("send-quit", EncodeRequest({RequestKind::Send, 0x0012, 0, -1}));
  add("rect-request", EncodeRequest({RequestKind::Rect, 0, 0, 0}));
  add("send-reply", EncodeReply({RequestKind::Send, INT64_MIN, {}}));
  add("rect-reply", EncodeReply({RequestKind::Rect, 1, {100, 200, 900, 800}}));
  add("rect-reply-extreme",
      EncodeReply({RequestKind::Rect, 1, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}));
  Packet truncated = EncodeRequest({RequestKind::Post, 1, 2, 3});
  corpus.Add("short", Bytes(truncated.begin(), truncated.begin() + 31));
}

}  // namespace
}  // namespace orvane::fuzz

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER RESOURCES-FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1], resources = argv[2];
  const fs::path work = root / "work";
  fs::create_directories(work);
  orvane::fuzz::MakePictureSeeds(root, work);
  orvane::fuzz::MakeSettingsSeeds(root, resources);
  orvane::fuzz::MakeCliSeeds(root, resources);
  orvane::fuzz::MakePendrelSeeds(root);
  orvane::fuzz::MakeMessageSeeds(root);
  fs::remove_all(work);
  return 0;
}
