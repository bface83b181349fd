// Texts of the engine's errors.
#include "messages.h"

#include <string>

namespace orvane::core::msg {

std::string SourceBitmapTooSmall() { return "Source bitmap too small"; }

std::string FloatZeroDivide() { return "0 による浮動小数点数除算"; }

std::string FloatInvalidOp() { return "不正な浮動小数点数演算命令"; }

std::string GBlurNeeds24Bit() { return "GBlur only works for 24-bit bitmaps"; }

std::string CannotAssign(std::string_view from, std::string_view to) {
  return std::string(from) + " を " + std::string(to) + " に代入することはできません";
}

std::string NotAnInteger(std::string_view text) {
  return "'" + std::string(text) + "' は整数ではありません";
}

std::string ListIndexOutOfBounds(long long index) {
  return "リストのインデックスが範囲を超えています (" + std::to_string(index) + ")";
}

std::string CannotOpenFile(std::string_view name, std::string_view reason) {
  return "ファイル " + std::string(name) + " は開けません。 " + std::string(reason) + " ";
}

std::string UnknownPictureExtension(std::string_view extension) {
  return "拡張子 ." + std::string(extension) + " の画像形式は処理できません";
}

std::string OutOfMemory() { return "メモリが不足しています"; }

std::string PictureTooLarge(long long width, long long height) {
  return "The scaled picture would be " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than Orvane can hold in memory";
}

}  // namespace orvane::core::msg
