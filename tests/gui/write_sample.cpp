// tirvolx100_sample IMAGE MAPDIR: writes the sample image to IMAGE and its map, named after
// the image's version, into MAPDIR (the window's program directory).
#include <filesystem>
#include <iostream>

#include "core/files.h"
#include "sample/sample.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: tirvolx100_sample IMAGE MAPDIR\n";
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path image(argv[1]);
  if (image.has_parent_path())
    std::filesystem::create_directories(image.parent_path(), ec);
  const auto bin = tirvol::makeSampleImage();
  const std::string map = tirvol::makeSampleMap();
  const std::string mapPath = tirvol::joinPath(argv[2], tirvol::sampleVersion() + ".mnu");
  const auto a = tirvol::writeFileAtomic(argv[1], tirvol::ByteView(bin.data(), bin.size()));
  const auto b = tirvol::writeFileAtomic(
      mapPath, tirvol::ByteView(reinterpret_cast<const std::uint8_t *>(map.data()), map.size()));
  if (!a.ok() || !b.ok()) {
    std::cerr << (a.ok() ? b.text : a.text) << '\n';
    return 3;
  }
  std::cout << argv[1] << '\n' << mapPath << '\n';
  return 0;
}
