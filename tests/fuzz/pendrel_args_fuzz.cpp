// Fuzz target: Pendrel's command line, from which it takes its caller's window handle. The
// input is the arguments after the program's name, one per line, as UTF-8.
#include <QString>
#include <QStringList>

#include "fuzz_support.h"
#include "waitwindow/pendrel_startup.h"

namespace orvane::fuzz {
namespace {

// Properties of the number rule that hold for any text: blanks in front change nothing; a text
// that converts gives the same number whatever the default; and that number, written out in
// decimal, converts back to itself.
void CheckNumber(const QString& text) {
  using waitwindow::StrToIntDef;
  const std::int32_t with_zero = StrToIntDef(text, 0);
  const std::int32_t with_one = StrToIntDef(text, 1);
  FUZZ_CHECK(StrToIntDef(QStringLiteral(" \t ") + text, 0) == with_zero);
  const bool converts = with_zero != 0 || with_one != 1;
  if (!converts) return;
  FUZZ_CHECK(with_zero == with_one);
  FUZZ_CHECK(StrToIntDef(QString::number(with_zero), 0) == with_zero);
}

}  // namespace
}  // namespace orvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  QStringList args{QStringLiteral("pendrel.dll")};
  for (const std::string& argument : fuzz::SplitArguments(data, size)) {
    args.append(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
    fuzz::CheckNumber(args.back());
  }
  waitwindow::ParseCallerHandle(args);
  return 0;
}
