// orvane-cli: the resize job from the command line.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("orvane-cli 0.1.0");
      return 0;
    }
  }
  std::puts("Usage: orvane-cli [options] SOURCE...\n"
            "Resizes pictures into wallpapers. Run with --help for the options.");
  return argc > 1 ? 0 : 2;
}
